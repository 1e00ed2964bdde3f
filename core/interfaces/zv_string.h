// ZvString: the core library's string class (a small stand-in for the host's).
#ifndef ZV_STRING_H
#define ZV_STRING_H

#include <string>

#include "zv_export.h"

// An immutable text. It counts its constructions and destructions, so that tests can see how many
// strings a module creates and destroys.
class ZV_API ZvString {
 public:
  // Copies the NUL-terminated `text`; a null pointer gives the empty text.
  explicit ZvString(const char* text);
  ZvString(const ZvString&) = delete;
  ZvString& operator=(const ZvString&) = delete;
  virtual ~ZvString();

  // The text, NUL-terminated; valid for the object's lifetime.
  const char* c_str() const;

  // How many ZvString objects have been constructed and destroyed since the core library loaded.
  static long constructions();
  static long destructions();

 private:
  std::string text_;
};

#endif  // ZV_STRING_H

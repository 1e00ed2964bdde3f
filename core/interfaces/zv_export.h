// Export macro of the core library ZORVzv.
#ifndef ZV_EXPORT_H
#define ZV_EXPORT_H

// ZV_API marks what the core library exports; everything else is hidden.
#if defined(ZV_BUILDING_CORE)
#define ZV_API __attribute__((visibility("default")))
#else
#define ZV_API
#endif

#endif  // ZV_EXPORT_H

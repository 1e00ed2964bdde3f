// zvmf: the library's equation solvers, classification and tolerance tests from the command line.
// `zvmf --help` describes the commands, the output format and the exit status.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "ctb_assertion.h"
#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"
#include "zvmf_version.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // a malformed input line, or a read or write error
constexpr int kExitUsage = 2;    // bad command line

constexpr char kUsage[] =
    "usage: zvmf {solve C0 C1 [C2] | solve - | classify X | close A B TA TR | --help | "
    "--version}\n";
// An argument or input token longer than this is echoed in messages up to here, then "...".
constexpr std::size_t kMaxEchoedBytes = 40;
// Bytes from here up are not ASCII, and messages show them escaped.
constexpr unsigned char kFirstNonAsciiByte = 0x80;

// The help, in pieces: `zvmf --help` prints them all, `zvmf COMMAND --help` the command's own.
constexpr char kIntroductionHelp[] =
    "\n"
    "The double-precision numerics of ZORVzvmf from the command line.\n"
    "\n"
    "Commands:\n";

constexpr char kSolveCommandHelp[] =
    "  solve C0 C1       solve C0 + C1*x = 0\n"
    "  solve C0 C1 C2    solve C0 + C1*x + C2*x^2 = 0 (C2 = 0: the linear equation C0 + C1*x)\n"
    "  solve -           solve one equation per line of standard input: 2 or 3 coefficients,\n"
    "                    constant term first, separated by blanks; a # at the start of the line\n"
    "                    or after a blank starts a comment, which runs to the end of the line;\n"
    "                    blank and comment lines are skipped\n";
constexpr char kClassifyCommandHelp[] =
    "  classify X        classify X, and give its binary exponent, magnitude and signs\n";
constexpr char kCloseCommandHelp[] =
    "  close A B TA TR   test whether A and B agree within the absolute tolerance TA or the\n"
    "                    relative tolerance TR\n";
constexpr char kOptionsHelp[] =
    "  --help, -h, help  print this help; COMMAND --help and COMMAND -h print the command's own\n"
    "  --version         print the version and the package identity\n";

constexpr char kNumbersHelp[] =
    "\n"
    "Numbers are read as strtod reads them in the C locale: decimal (-1.5, 2e-3), hexadecimal\n"
    "(0x1p-52), inf, infinity and nan, with an optional sign. An argument must be one number and\n"
    "nothing else, without blanks around it. A decimal beyond the double range is an error; one\n"
    "too small for it rounds to a subnormal or to zero.\n"
    "\n"
    "Output: one line per result, of key=value fields separated by single spaces, in the order\n"
    "below. Numbers have 17 significant digits, so they read back as the same double; a negative\n"
    "zero is -0, the infinities inf and -inf, and every NaN nan. BOOL is true or false.\n";

constexpr char kSolveOutputHelp[] =
    "  solve     n=N [x1=X1 [x2=X2]]\n"
    "            N = -1: every x solves the equation (all coefficients zero); 0: no real root;\n"
    "            1: the root x1 of a linear equation; 2: the roots x1 <= x2 (equal for a double\n"
    "            root). A zero root keeps its sign: solve 0 1 1 gives n=2 x1=-1 x2=-0.\n"
    "  solve -   line=L n=N [x1=X1 [x2=X2]], L the number of the input line, counted from 1\n";
constexpr char kClassifyOutputHelp[] =
    "  classify  x=X class=C is_nan=BOOL is_finite=BOOL is_inf=BOOL is_normal=BOOL\n"
    "            is_denormal=BOOL logr=E abs=|X| sgn=S sgn_lhl=S sgn_rhl=S\n"
    "            C: normal, subnormal, zero, infinite or nan. E: the binary exponent of a normal\n"
    "            X, -1023 for zeros and subnormals, 1024 for infinities and nan. sgn is 0 for\n"
    "            zeros, sgn_lhl counts a zero as negative and sgn_rhl as positive; all three\n"
    "            are 0 for nan.\n";
constexpr char kCloseOutputHelp[] =
    "  close     dev_le_tol=BOOL err_le_tol=BOOL dev_abs=|A-B| dev_rel=R err_rel=R\n"
    "            dev_rel = |A-B| / max(|A|,|B|); err_rel = |A-B| / |B|, B the reference.\n"
    "            dev_le_tol: |A-B| <= TA or dev_rel <= TR; err_le_tol: |A-B| <= TA or\n"
    "            err_rel <= TR.\n";

constexpr char kWarningsHelp[] =
    "\n"
    "Failed preconditions of the library (solve: every coefficient must be finite; close: TA and\n"
    "TR must be positive) print one line on standard error for each command, or each input line\n"
    "under solve -:\n"
    "  warning: precondition failed at FILE:LINE[, FILE:LINE...][ (input line L)][: REASONS]\n"
    "FILE:LINE being each check in the library's source that failed, once, L the input line under\n"
    "solve -, and REASONS the arguments that break a precondition, separated by \", \": \"C0 = "
    "inf\n"
    "is not finite\", \"TA = 0 is not positive\". A check that fails on a result alone, such as\n"
    "that of a linear root beyond the double range, has no REASONS. The result is still printed.\n";
constexpr char kRootWarningHelp[] =
    "A root of finite coefficients that lies beyond the double range, printed as inf or -inf, is\n"
    "reported too, by both solvers:\n"
    "  warning: root X lies beyond the double range[ (input line L)]\n"
    "X being x1 or x2.\n";

constexpr char kExitStatusHelp[] =
    "\n"
    "Exit status: 0 on success, warnings included; 1 when solve - met a malformed line (each of\n"
    "the first 10 is reported on standard error with its line number, then one line counts the\n"
    "others, and the other lines are still solved) or when reading or writing failed; 2 on a bad\n"
    "command line (an unknown command, a missing or extra argument, an argument that is empty or\n"
    "not a number), reported with the usage line. A message quotes an argument or token with its\n"
    "control characters and its bytes from 0x80 up escaped (\\0, \\xHH), and one longer than 40\n"
    "bytes cut, ending in ...\n";

// What the command being run was given: the input line that solve - is working on (0 outside
// solve -), and the arguments that break a precondition of the library, for the warnings.
long current_input_line = 0;
std::string current_input_problems;
// The checks of the library that failed in the current call, "FILE:LINE" each, once, in the order
// of their first failure: the two tolerance tests of close check the same tolerances, and the
// solvers may check a coefficient more than once, but the call gets one warning.
std::vector<std::string> failed_checks;

// Writes " (input line L)" to standard error under solve -.
void PrintCurrentInputLine() {
  if (current_input_line > 0) std::fprintf(stderr, " (input line %ld)", current_input_line);
}

// The hook: records the failed check for WarnOfFailedPreconditions.
void RecordFailedPrecondition(const char* file, int line) {
  const std::string check = std::string(file) + ":" + std::to_string(line);
  if (std::find(failed_checks.begin(), failed_checks.end(), check) == failed_checks.end()) {
    failed_checks.push_back(check);
  }
}

// Writes the warning of the checks that failed in the call just made, if any, and forgets them.
void WarnOfFailedPreconditions() {
  if (failed_checks.empty()) return;
  std::fputs("warning: precondition failed at ", stderr);
  for (std::size_t i = 0; i < failed_checks.size(); ++i) {
    std::fprintf(stderr, "%s%s", i == 0 ? "" : ", ", failed_checks[i].c_str());
  }
  PrintCurrentInputLine();
  if (!current_input_problems.empty()) std::fprintf(stderr, ": %s", current_input_problems.c_str());
  std::fputc('\n', stderr);
  failed_checks.clear();
}

// Writes "zvmf: ", the message and a newline to standard error.
__attribute__((format(printf, 1, 0))) void PrintErrorList(const char* format, va_list arguments) {
  std::fputs("zvmf: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
}

__attribute__((format(printf, 1, 2))) void PrintError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintErrorList(format, arguments);
  va_end(arguments);
}

// Reports a bad command line, followed by the usage line, and returns the exit status for it.
__attribute__((format(printf, 1, 2))) int UsageError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintErrorList(format, arguments);
  va_end(arguments);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// The blanks of the C locale: space, \t, \n, \v, \f and \r.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// The text [begin, end) in single quotes, as a message shows it: control characters escaped, so
// that an embedded NUL or newline cannot hide or forge part of the message, and bytes that are not
// ASCII, so that the message is ASCII whatever the terminal's encoding; a long text is cut after
// kMaxEchoedBytes (not inside a UTF-8 sequence) and ended with "...".
std::string Quoted(const char* begin, const char* end) {
  const char* shown_end = end;
  if (static_cast<std::size_t>(end - begin) > kMaxEchoedBytes) {
    shown_end = begin + kMaxEchoedBytes;
    while (shown_end != begin && IsUtf8Continuation(*shown_end)) --shown_end;
  }
  std::string quoted = "'";
  for (const char* c = begin; c != shown_end; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte == 0) {
      quoted += "\\0";
    } else if (std::iscntrl(byte) != 0 || byte >= kFirstNonAsciiByte) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    } else {
      quoted += *c;
    }
  }
  if (shown_end != end) quoted += "...";
  quoted += '\'';
  return quoted;
}

std::string Quoted(const char* text) { return Quoted(text, text + std::strlen(text)); }

// Reads the text [begin, end) as one double, with strtod's syntax and rounding: stores it in value
// and returns null, or returns what is wrong with the text. The text must be the number and nothing
// else: no leading blanks (which strtod would skip) and nothing after it. The character at end must
// not continue a number (a blank or the terminating NUL).
const char* ParseNumber(const char* begin, const char* end, double& value) {
  if (begin == end) return "is empty";
  // strtod would stop at a NUL and report the text before it as the number's end.
  if (std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)) != nullptr) {
    return "contains a NUL character";
  }
  if (IsBlank(*begin)) return "is not a number";
  errno = 0;
  char* number_end = nullptr;
  const double parsed = std::strtod(begin, &number_end);
  if (number_end != end) return "is not a number";
  // strtod also reports underflow as ERANGE; a subnormal or zero is then the rounded value.
  if (errno == ERANGE && std::fabs(parsed) == HUGE_VAL) return "is beyond the double range";
  value = parsed;
  return nullptr;
}

// A number as the tool writes it: 17 significant digits, which give back the same double; NaN is
// written alike whatever its sign.
std::string FormatNumber(double value) {
  if (std::isnan(value)) return "nan";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Writes one result line: key=value fields separated by single spaces.
class ResultLine {
 public:
  void Number(const char* key, double value) { Text(key, FormatNumber(value).c_str()); }
  void Integer(const char* key, long value) {
    Start(key);
    std::printf("%ld", value);
  }
  void Flag(const char* key, bool value) { Text(key, value ? "true" : "false"); }
  void Text(const char* key, const char* value) {
    Start(key);
    std::fputs(value, stdout);
  }
  void End() { std::putchar('\n'); }

 private:
  void Start(const char* key) {
    if (has_fields_) std::putchar(' ');
    has_fields_ = true;
    std::printf("%s=", key);
  }

  bool has_fields_ = false;
};

// The parameters of a command that must satisfy a precondition of the library, and which one.
struct Precondition {
  int first_parameter;  // the parameters from here to the last one are checked
  bool (*holds)(double value);
  const char* broken;  // what a value that breaks it "is"
};

bool IsFinite(double value) { return ZvMfDouble::is_finite(value); }
bool IsPositive(double value) { return value > 0.0; }

constexpr Precondition kFiniteCoefficients = {0, IsFinite, "is not finite"};
constexpr Precondition kPositiveTolerances = {2, IsPositive, "is not positive"};
constexpr Precondition kNoPrecondition = {0, nullptr, ""};

// Names the values, of the parameters called names, that break the precondition, as
// "C0 = inf is not finite, C2 = nan is not finite"; empty when all of them satisfy it.
std::string FindProblems(const Precondition& precondition, const char* const* names,
                         const double* values, int count) {
  std::string problems;
  if (precondition.holds == nullptr) return problems;
  for (int i = precondition.first_parameter; i < count; ++i) {
    if (precondition.holds(values[i])) continue;
    if (!problems.empty()) problems += ", ";
    problems += names[i];
    problems += " = " + FormatNumber(values[i]) + " " + precondition.broken;
  }
  return problems;
}

bool AllFinite(const double* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!IsFinite(values[i])) return false;
  }
  return true;
}

// An infinite root of finite coefficients is one beyond the double range: the result line shows
// it as inf, and this says why.
void WarnOfRootBeyondRange(const char* name, double root) {
  if (!std::isinf(root)) return;
  std::fprintf(stderr, "warning: root %s lies beyond the double range", name);
  PrintCurrentInputLine();
  std::fputc('\n', stderr);
}

// Solves the equation with the coefficient_count (2 or 3) coefficients c, constant term first, and
// adds the root count and the roots that it holds to the line.
void SolveAndWrite(const double* c, int coefficient_count, ResultLine& line) {
  int n = 0;
  double x1 = 0.0;
  double x2 = 0.0;
  if (coefficient_count == 2) {
    ZvMfLinearEquation::solve(c, n, x1);
  } else {
    ZvMfQuadraticEquation::solve(c, n, x1, x2);
  }
  WarnOfFailedPreconditions();
  if (AllFinite(c, coefficient_count)) {
    if (n >= 1) WarnOfRootBeyondRange("x1", x1);
    if (n == 2) WarnOfRootBeyondRange("x2", x2);
  }
  line.Integer("n", n);
  if (n >= 1) line.Number("x1", x1);
  if (n == 2) line.Number("x2", x2);
}

constexpr int kMaxCoefficients = 3;
constexpr const char* kCoefficientNames[kMaxCoefficients] = {"C0", "C1", "C2"};

// Reads the coefficients of one input line of solve - into c, up to a comment, and returns how many
// there are (0 for a blank or comment line), or -1 for a malformed line, with what is wrong with it
// in problem.
int ReadCoefficients(const std::string& text, double* c, std::string& problem) {
  const char* position = text.c_str();
  const char* const end = position + text.size();
  int count = 0;
  while (true) {
    while (position != end && IsBlank(*position)) ++position;
    if (position == end) break;
    if (*position == '#') break;  // a comment, to the end of the line
    const char* token_end = position;
    while (token_end != end && !IsBlank(*token_end)) ++token_end;
    if (count == kMaxCoefficients) {
      problem = "unexpected fourth coefficient " + Quoted(position, token_end);
      return -1;
    }
    const char* const number_problem = ParseNumber(position, token_end, c[count]);
    if (number_problem != nullptr) {
      problem = std::string(kCoefficientNames[count]) + " " + Quoted(position, token_end) + " " +
                number_problem;
      return -1;
    }
    ++count;
    position = token_end;
  }
  if (count == 1) {
    problem = "missing coefficient C1";
    return -1;
  }
  return count;
}

// Reads the next line of input into text. errno is cleared first, so that after a read error it
// holds the reason.
bool ReadLine(std::istream& input, std::string& text) {
  errno = 0;
  return static_cast<bool>(std::getline(input, text));
}

// Malformed input lines reported one by one; the others are counted. Input that is no list of
// equations at all, such as a binary file, then gives a few lines of messages, not thousands.
constexpr long kMaxReportedMalformedLines = 10;

// Solves the equation of each input line, and returns the exit status.
int SolveLines(std::istream& input) {
  std::string text;
  long line_number = 0;
  long malformed_lines = 0;
  std::string problem;
  while (ReadLine(input, text)) {
    ++line_number;
    double c[kMaxCoefficients];
    const int count = ReadCoefficients(text, c, problem);
    if (count < 0 && ++malformed_lines <= kMaxReportedMalformedLines) {
      PrintError("line %ld: %s", line_number, problem.c_str());
    }
    if (count <= 0) continue;
    current_input_line = line_number;
    current_input_problems = FindProblems(kFiniteCoefficients, kCoefficientNames, c, count);
    ResultLine line;
    line.Integer("line", line_number);
    SolveAndWrite(c, count, line);
    line.End();
  }
  current_input_line = 0;
  current_input_problems.clear();
  if (malformed_lines > kMaxReportedMalformedLines) {
    PrintError("%ld more malformed lines not shown", malformed_lines - kMaxReportedMalformedLines);
  }
  if (input.bad()) {
    const int reason = errno;
    if (reason == 0) {
      PrintError("error reading standard input");
    } else {
      PrintError("error reading standard input: %s", std::strerror(reason));
    }
    return kExitFailure;
  }
  return malformed_lines > 0 ? kExitFailure : kExitSuccess;
}

constexpr int kMaxParameters = 4;

// A command that takes numbers: its name, the names of its parameters, of which the first
// required_count must be given, the precondition of the library on them, what it does with the
// values, and its pieces of the help: its usage, its lines of the command list, of the output
// formats and of the warnings beyond the failed preconditions (null: none).
struct NumericCommand {
  const char* name;
  const char* const* parameters;
  int parameter_count;
  int required_count;
  Precondition precondition;
  void (*run)(const double* values, int count);
  const char* usage;
  const char* command_help;
  const char* output_help;
  const char* more_warnings_help;
};

void RunSolve(const double* c, int count) {
  ResultLine line;
  SolveAndWrite(c, count, line);
  line.End();
}

const char* ClassName(double x) {
  if (ZvMfDouble::is_nan(x)) return "nan";
  if (ZvMfDouble::is_inf(x)) return "infinite";
  if (ZvMfDouble::is_normal(x)) return "normal";
  if (ZvMfDouble::is_denormal(x)) return "subnormal";
  return "zero";
}

void RunClassify(const double* values, int /*count*/) {
  const double x = values[0];
  ResultLine line;
  line.Number("x", x);
  line.Text("class", ClassName(x));
  line.Flag("is_nan", ZvMfDouble::is_nan(x));
  line.Flag("is_finite", ZvMfDouble::is_finite(x));
  line.Flag("is_inf", ZvMfDouble::is_inf(x));
  line.Flag("is_normal", ZvMfDouble::is_normal(x));
  line.Flag("is_denormal", ZvMfDouble::is_denormal(x));
  line.Integer("logr", ZvMfDouble::logr(x));
  line.Number("abs", ZvMfDouble::abs(x));
  line.Number("sgn", ZvMfDouble::sgn(x));
  line.Number("sgn_lhl", ZvMfDouble::sgn_lhl(x));
  line.Number("sgn_rhl", ZvMfDouble::sgn_rhl(x));
  line.End();
}

void RunClose(const double* values, int /*count*/) {
  const double a = values[0];
  const double b = values[1];
  const double absolute_tolerance = values[2];
  const double relative_tolerance = values[3];
  ResultLine line;
  line.Flag("dev_le_tol", ZvMfDouble::dev_le_tol(a, b, absolute_tolerance, relative_tolerance));
  line.Flag("err_le_tol", ZvMfDouble::err_le_tol(a, b, absolute_tolerance, relative_tolerance));
  line.Number("dev_abs", ZvMfDouble::dev_abs(a, b));
  line.Number("dev_rel", ZvMfDouble::dev_rel(a, b));
  line.Number("err_rel", ZvMfDouble::err_rel(a, b));
  line.End();
}

constexpr const char* kClassifyParameters[] = {"X"};
constexpr const char* kCloseParameters[kMaxParameters] = {"A", "B", "TA", "TR"};

constexpr NumericCommand kNumericCommands[] = {
    {"solve", kCoefficientNames, kMaxCoefficients, 2, kFiniteCoefficients, RunSolve,
     "usage: zvmf solve C0 C1 [C2] | zvmf solve -\n", kSolveCommandHelp, kSolveOutputHelp,
     kRootWarningHelp},
    {"classify", kClassifyParameters, 1, 1, kNoPrecondition, RunClassify,
     "usage: zvmf classify X\n", kClassifyCommandHelp, kClassifyOutputHelp, nullptr},
    {"close", kCloseParameters, kMaxParameters, kMaxParameters, kPositiveTolerances, RunClose,
     "usage: zvmf close A B TA TR\n", kCloseCommandHelp, kCloseOutputHelp, nullptr},
};

// Runs command on the arguments that follow its name, after checking and reading them.
int RunNumericCommand(const NumericCommand& command, int argument_count, char** arguments) {
  if (argument_count < command.required_count) {
    return UsageError("%s: missing argument %s", command.name, command.parameters[argument_count]);
  }
  if (argument_count > command.parameter_count) {
    return UsageError("%s: unexpected argument %s", command.name,
                      Quoted(arguments[command.parameter_count]).c_str());
  }
  double values[kMaxParameters];
  for (int i = 0; i < argument_count; ++i) {
    const char* text = arguments[i];
    const char* const problem = ParseNumber(text, text + std::strlen(text), values[i]);
    if (problem != nullptr) {
      return UsageError("%s: %s %s %s", command.name, command.parameters[i], Quoted(text).c_str(),
                        problem);
    }
  }
  current_input_problems =
      FindProblems(command.precondition, command.parameters, values, argument_count);
  command.run(values, argument_count);
  WarnOfFailedPreconditions();
  current_input_problems.clear();
  return kExitSuccess;
}

bool IsHelpOption(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// The whole help: every command.
int PrintHelp() {
  std::fputs(kUsage, stdout);
  std::fputs(kIntroductionHelp, stdout);
  for (const NumericCommand& command : kNumericCommands) std::fputs(command.command_help, stdout);
  std::fputs(kOptionsHelp, stdout);
  std::fputs(kNumbersHelp, stdout);
  for (const NumericCommand& command : kNumericCommands) std::fputs(command.output_help, stdout);
  std::fputs(kWarningsHelp, stdout);
  for (const NumericCommand& command : kNumericCommands) {
    if (command.more_warnings_help != nullptr) std::fputs(command.more_warnings_help, stdout);
  }
  std::fputs(kExitStatusHelp, stdout);
  return kExitSuccess;
}

// The help of one command.
int PrintCommandHelp(const NumericCommand& command) {
  std::fputs(command.usage, stdout);
  std::fputc('\n', stdout);
  std::fputs(command.command_help, stdout);
  std::fputs(kNumbersHelp, stdout);
  std::fputs(command.output_help, stdout);
  if (command.precondition.holds != nullptr) std::fputs(kWarningsHelp, stdout);
  if (command.more_warnings_help != nullptr) std::fputs(command.more_warnings_help, stdout);
  std::fputs(kExitStatusHelp, stdout);
  return kExitSuccess;
}

// Runs the numeric command named command, or reports an unknown one. A first argument that takes
// no further one (COMMAND --help, solve -) is handled here.
int RunCommand(const char* command, int argument_count, char** arguments) {
  const bool is_solve = std::strcmp(command, "solve") == 0;
  const bool is_help = argument_count >= 1 && IsHelpOption(arguments[0]);
  const bool is_stdin = is_solve && argument_count >= 1 && std::strcmp(arguments[0], "-") == 0;
  if ((is_help || is_stdin) && argument_count > 1) {
    return UsageError("%s: %s takes no further argument, got %s", command, arguments[0],
                      Quoted(arguments[1]).c_str());
  }
  if (is_stdin) {
    std::ios::sync_with_stdio(false);  // std::cin then buffers on its own, not through stdio
    return SolveLines(std::cin);
  }
  for (const NumericCommand& numeric_command : kNumericCommands) {
    if (std::strcmp(command, numeric_command.name) == 0) {
      if (is_help) return PrintCommandHelp(numeric_command);
      return RunNumericCommand(numeric_command, argument_count, arguments);
    }
  }
  return UsageError("unknown command %s", Quoted(command).c_str());
}

// Runs the command line; argument 0 is the program name.
int Run(int argc, char** argv) {
  if (argc < 2) return UsageError("missing command");
  const char* const command = argv[1];
  const int argument_count = argc - 2;
  char** const arguments = argv + 2;
  const bool is_help = IsHelpOption(command) || std::strcmp(command, "help") == 0;
  const bool is_version = std::strcmp(command, "--version") == 0;
  if ((is_help || is_version) && argument_count > 0) {
    return UsageError("%s: unexpected argument %s", command, Quoted(arguments[0]).c_str());
  }
  if (is_help) return PrintHelp();
  if (is_version) {
    std::printf("zvmf %s (package %s)\n", ZVMF_VERSION, ZvMf::package_id()->c_str());
    return kExitSuccess;
  }
  return RunCommand(command, argument_count, arguments);
}

}  // namespace

int main(int argc, char** argv) {
  ctb_assertion_handler = RecordFailedPrecondition;
  int status = kExitFailure;
  try {
    status = Run(argc, argv);
  } catch (const std::exception& error) {
    PrintError("%s", error.what());
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError("error writing standard output");
    status = kExitFailure;
  }
  return status;
}

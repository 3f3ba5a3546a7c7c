/// The program's exceptions and the reporter that lets work go on after a failure.
#ifndef CORE_ERRORS_H
#define CORE_ERRORS_H

#include <stdexcept>
#include <string>

namespace lirvo {

/// Data errors: bad outside input, refused operations. Message "Q6: " + text.
class EQ6Error : public std::runtime_error {
 public:
  explicit EQ6Error(const std::string& text) : std::runtime_error("Q6: " + text) {}

 protected:
  struct Raw {};
  EQ6Error(Raw, const std::string& message) : std::runtime_error(message) {}
};

/// States that cannot happen; the text names the routine ("TValuedLinkList.SetValue").
class EQ6InternalError : public EQ6Error {
 public:
  explicit EQ6InternalError(const std::string& text) : EQ6Error("(internal error) " + text) {}
};

/// A file that cannot be used at all: it cannot be opened or read, is no
/// regular file (a device, FIFO, folder) or is larger than the program reads.
/// The text names the file.
class EFileAccessError : public EQ6Error {
 public:
  using EQ6Error::EQ6Error;
};

/// A file that was read but whose content is damaged (a bad header, a record
/// that does not fit); the text names the file and, where there is one, the
/// object: "Q6: '<file>': <cause>".
class EDamagedFileError : public EQ6Error {
 public:
  EDamagedFileError(const std::string& file, const std::string& text);
  /// `text` without a leading "Q6: " and "'<file>': " (the cause of an error
  /// about `file` told again with more context).
  static std::string Cause(const std::string& file, const std::string& text);
};

/// A value or text a setter refuses because the model could not go on with
/// it (a number that is not finite or beyond every real quantity, a text
/// longer than the files hold); the text names what and why. Nothing changed.
class EInvalidValue : public EQ6Error {
 public:
  using EQ6Error::EQ6Error;
};

/// Ends an operation without the generic error report: the user cancelled, or a
/// file cannot be used. The message, if any, is shown by whoever catches it.
class EAbort : public std::runtime_error {
 public:
  explicit EAbort(const std::string& message = "Operation aborted") : std::runtime_error(message) {}
};

/// A file of the binary format whose version this program does not read
/// (older than the oldest it knows, or newer); the text names the file.
class EFileVersionError : public EAbort {
 public:
  using EAbort::EAbort;
};

/// An index, count or value outside its range.
class ERangeError : public std::out_of_range {
 public:
  explicit ERangeError(const std::string& message) : std::out_of_range(message) {}
};

/// A text that does not convert (a GUID, a number, a code page).
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

/// Shows "Ignoriere schweren Ausnahmefehler" (translated), CR LF, the context, a
/// blank and the message; returns so that the caller can go on.
void ShowIgnoredException(const std::string& context, const std::exception& e);

/// The text that ShowIgnoredException shows.
std::string IgnoredExceptionText(const std::string& context, const std::exception& e);

}  // namespace lirvo

#endif

/// The object clipboard: a model object travels between windows, projects
/// and running programs as its complete record under the program's own format
/// "Q6Object", beside the class tag of the list it was copied from
/// ("Q6ListType"), its property page as HTML for other programs and its GUID
/// as plain text. The clipboard itself is reached through the user-interface
/// interface.
#ifndef EXCHANGE_CLIPBOARD_OBJECT_CLIPBOARD_H
#define EXCHANGE_CLIPBOARD_OBJECT_CLIPBOARD_H

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

class TLirvoObject;
class TLirvoRootObject;

/// The names of the program's own clipboard formats.
inline constexpr const char* kObjectClipboardFormat = "Q6Object";
inline constexpr const char* kListTypeClipboardFormat = "Q6ListType";

/// The record block of `object`: its Int16 class tag (little-endian)
/// followed by its record, as in the project files.
std::string ObjectRecordBlock(const TLirvoRootObject& object);
/// The list-tag block: the two bytes of `listTag`, little-endian.
std::string ListTypeBlock(std::int16_t listTag);
/// The page other programs paste: a document titled with the object's name,
/// the name as its first line, then the object's property page. Not const:
/// a process computes its results for the page.
std::string ObjectClipboardPage(TLirvoObject& object);

/// The object of a record block (ObjectRecordBlock), loaded and brought up
/// to date; it belongs to no collection and the caller owns it. nullptr for
/// the "no object" tag 0. Data that cannot be an object record raise EQ6Error
/// naming `source`: a block too short for a tag, a tag of no registered
/// class or of a class that is not a model object, a record that ends early
/// or bytes left over after it.
[[nodiscard]] std::unique_ptr<TLirvoObject> ReadObjectRecordBlock(const std::string& block,
                                                                  const std::string& source);

/// Puts `object` on the clipboard: its record, `listTag` and, for other
/// programs, its page and GUID text; with `clearFirst` the clipboard is
/// emptied first, else its other formats stay. Nothing happens and the
/// answer is false when `listTag` is 0, there is no object or the clipboard
/// could not be filled. A page that cannot be written is reported and left
/// out; the object still goes on the clipboard.
bool CopyObjectToClipboard(TLirvoObject* object, std::int16_t listTag, bool clearFirst);
/// The list tag on the clipboard; 0 when there is none (also for a block
/// shorter than two bytes).
std::int16_t GetClipboardListType();
/// A new object from the record on the clipboard (ReadObjectRecordBlock);
/// nullptr when the clipboard holds none. A damaged record raises EQ6Error
/// naming the clipboard.
[[nodiscard]] std::unique_ptr<TLirvoObject> PasteObjectFromClipboard();
/// Empties the clipboard when it still holds a copied object or list tag, so
/// that no record outlives the program that put it there.
void ClearObjectClipboard();

}  // namespace lirvo

#endif

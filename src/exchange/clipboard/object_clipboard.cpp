/*
 * Turns a model object into clipboard blocks and back. Copying gathers the HTML page, the GUID
 * text, the object record and the list tag, and hands them to the user interface in a single call.
 * Pasting fetches the record block and passes it to ReadObjectRecordBlock, which creates the
 * object from its class tag, loads it and accepts it only if the record fills the block exactly.
 * The list tag is read separately, through GetClipboardListType, without touching the record.
 */
#include "exchange/clipboard/object_clipboard.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_object.h"
#include "core/owning_cast.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace lirvo {
namespace {

/// How the clipboard is named in the errors of a pasted record.
constexpr const char* kClipboardSource = "clipboard";

// Gives the different kinds of damage one error type and one wording, with the source in front.
[[noreturn]] void RaiseDamaged(const std::string& source, const std::string& what) {
  throw EQ6Error(source + ": no object record (" + what + ")");
}

}  // namespace

std::string ObjectRecordBlock(const TLirvoRootObject& object) {
  TQ6MemoryBinaryWriter writer;
  WriteObject(&object, writer);
  return writer.Data();
}

std::string ListTypeBlock(std::int16_t listTag) {
  // Shifting the unsigned value avoids the sign: -2 becomes 0xFFFE and is stored as the bytes FE
  // FF.
  const auto bits = static_cast<std::uint16_t>(listTag);
  return std::string{static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

std::string ObjectClipboardPage(TLirvoObject& object) {
  TQ6HtmlMemoryWriter writer;
  writer.WriteHTMLHeader(object.GetName());
  writer.WriteTextHtmlCr(THtmlStyle::hstNone, object.GetName());
  object.EnumProperties(true, writer, false, false, false, 0);
  writer.WriteHTMLFooter();
  return writer.GetText();
}

std::unique_ptr<TLirvoObject> ReadObjectRecordBlock(const std::string& block, const std::string& source) {
  // The tag alone takes two bytes, so anything shorter cannot even name a class.
  if (block.size() < 2) RaiseDamaged(source, std::to_string(block.size()) + " bytes");
  TQ6BinaryReader reader(block, source);
  const std::int16_t tag = reader.ReadInt16();
  if (tag == kTagNone) return nullptr;
  // A class that is registered but is no TLirvoObject also ends up as null here and is reported
  // with its tag.
  std::unique_ptr<TLirvoObject> object = OwningCastOrNull<TLirvoObject>(ObjectClasses().Create(tag));
  if (!object) RaiseDamaged(source, "class tag " + std::to_string(tag) + " is no model object class");
  // Errors of reading, of ranges and of conversion all come from damaged data here, so they are
  // rethrown as one EQ6Error. The half-loaded object is released by its unique_ptr.
  try {
    object->Load(reader);
  } catch (const EQ6Error& error) {
    RaiseDamaged(source, error.what());
  } catch (const ERangeError& error) {
    RaiseDamaged(source, error.what());
  } catch (const EConvertError& error) {
    RaiseDamaged(source, error.what());
  }
  // Load can return normally although the data ran out, so the reader is asked afterwards.
  if (reader.ReadPastEnd()) RaiseDamaged(source, "the record ends early");
  if (reader.Remaining() != 0) RaiseDamaged(source, std::to_string(reader.Remaining()) + " bytes after the record");
  // Only a record that was read completely, with no byte left over, gets this far.
  object->FinishLoading();
  object->Update();
  return object;
}

bool CopyObjectToClipboard(TLirvoObject* object, std::int16_t listTag, bool clearFirst) {
  // Tag 0 is refused because GetClipboardListType answers 0 for "no tag".
  if (object == nullptr || listTag == 0) return false;
  TClipboardBlocks blocks;
  try {
    blocks.Html = ObjectClipboardPage(*object);
  } catch (const std::exception& error) {
    // Other programs go without the page; the object itself still travels.
    ShowIgnoredException(Tr("Fehler beim kopieren in Zwischenablage"), error);
  }
  blocks.Text = object->GUIDString();
  blocks.Own.emplace_back(kObjectClipboardFormat, ObjectRecordBlock(*object));
  blocks.Own.emplace_back(kListTypeClipboardFormat, ListTypeBlock(listTag));
  return Q6().UI().PutClipboardBlocks(blocks, clearFirst);
}

std::int16_t GetClipboardListType() {
  const std::optional<std::string> block = Q6().UI().ClipboardBlock(kListTypeClipboardFormat);
  if (!block || block->size() < 2) return 0;
  const auto low = static_cast<std::uint8_t>((*block)[0]);
  const auto high = static_cast<std::uint8_t>((*block)[1]);
  // The reverse of ListTypeBlock: FE and FF join to 0xFFFE, which as a signed number is -2 again.
  // The bytes are taken as unsigned first, or a low byte from 0x80 up would spill its sign into
  // the high one.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::unique_ptr<TLirvoObject> PasteObjectFromClipboard() {
  const std::optional<std::string> block = Q6().UI().ClipboardBlock(kObjectClipboardFormat);
  if (!block) return nullptr;
  return ReadObjectRecordBlock(*block, kClipboardSource);
}

void ClearObjectClipboard() {
  Q6().UI().ClearClipboardIfHolding({kObjectClipboardFormat, kListTypeClipboardFormat});
}

}  // namespace lirvo

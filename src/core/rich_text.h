/// Plain text of the rich-text comments that model objects carry.
#ifndef CORE_RICH_TEXT_H
#define CORE_RICH_TEXT_H

#include <string>
#include <string_view>

namespace lirvo {

/// True when `text` is a rich-text document (it starts, after white space,
/// with "{\rtf").
bool IsRichText(std::string_view text);

/// The plain text of a comment: a rich-text document (UTF-8 inside the
/// program; "\'hh" escapes are Windows-1252, "\uN" Unicode) is reduced to its
/// visible text, paragraphs separated by CR LF and without trailing line
/// breaks; font tables, pictures, field instructions and other hidden groups
/// are dropped. Any other text comes back unchanged.
std::string RichTextToPlain(std::string_view text);

}  // namespace lirvo

#endif

// The kinds the document builder and the document model share, as the blocks store them. The
// numbers are those the blocks keep.
#pragma once

#include <cstdint>

// The alignment of a paragraph, of a cell's content or of a table. None: no ALIGN was given.
enum class TJustify : std::uint8_t { None = 0, Left = 1, Centre = 2, Right = 3 };

// Where a cell's content stands in the height of its row (VALIGN).
enum class TVAlign : std::uint8_t { Top = 0, Middle = 1, Bottom = 2 };

// What a text block is: plain text, or an item of an ordered, an unordered or a definition list.
enum class TListType : std::uint8_t { Plain = 0, Ordered = 1, Unordered = 2, Definition = 3 };

// Text raised or lowered as SUP and SUB ask.
enum class TScriptShift : std::uint8_t { Normal = 0, Subscript = 1, Superscript = 2 };

// Where an image stands (IMG ALIGN): in its line, with its top at the line's top, its middle on
// the text's middle or its bottom on the baseline; or floating at the left or the right margin.
enum class TImageAlign : std::uint8_t { Top = 0, Middle = 1, Bottom = 2, Left = 3, Right = 4 };

// The floats a line break clears (BR CLEAR): none, those at the left margin, at the right one, or all.
enum class TClear : std::uint8_t { None = 0, Left = 1, Right = 2, All = 3 };

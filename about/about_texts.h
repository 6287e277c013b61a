#pragma once
// The two help texts the program shows in message boxes, as GBK text.

#include <string>

// Six paragraphs on how to use the program, an empty line between them.
const std::string& UsageNotes();

// Why the program exists: two paragraphs, an empty line between them.
const std::string& StoryText();

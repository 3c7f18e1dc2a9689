// Texts that live until the program ends: the scene builder's input refers to texts instead of
// copying them, so a model path taken from a draft that will change is interned first.
#pragma once

namespace tavrin::mission {

// The stored copy equal to `text` (null reads as ""), stored on first use. Copies never move and are
// never freed; one per distinct text. Main thread.
const char* InternText(const char* text);

}  // namespace tavrin::mission

#pragma once

#include <string>
#include <vector>

#include "tools/make_midi/tune_text.h"

// How one line of note data is written: words, bars, notes, chords, rests and their lengths.
namespace make_midi {

std::vector<std::string> Words(const std::string& text);
// A comment starts with "#" at the start of a word; the "#" of a sharp follows its letter.
std::string StripComment(const std::string& text);
std::string Trim(const std::string& text);
int ToInt(const std::string& word, int line, int low, int high);
// The bars of a line, split at "|"; empty ones are dropped.
std::vector<std::string> SplitBars(const std::string& text);
// Tokens of a melodic bar; a chord in brackets is one token with the spaces inside it.
std::vector<std::string> BarTokens(const std::string& bar, int line);
// "c4" is middle C (key 60); "f#3" and "bb2" carry a sharp and a flat.
int Key(const std::string& pitch, int line);

// One token of a melodic bar: a note, a chord or a rest, with its length in ticks.
struct Item {
  std::vector<int> keys;  // empty for a rest
  long length = 0;
  double sounding = 0.9;  // the part of its length that a note sounds
  int accent = 0;
};

// [!](pitch | r | [pitch ...]) [*n] [/m] [' | ~]
Item ParseItem(std::string token, int line);

}  // namespace make_midi

/*
 * Turns the text notation of a tune into items with keys, accent, sounding share and length in
 * ticks. StripComment and SplitBars reduce text to bars, BarTokens cuts a bar into tokens, and
 * ParseItem reads one token with the help of Key and ToInt. Nothing is kept between calls; the
 * line number is passed along so that a TuneError can name the place.
 */
#include "tools/make_midi/bar_text.h"

#include <cctype>
#include <map>
#include <sstream>

namespace make_midi {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string StripComment(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "#" inside a word is a sharp, so "c#4 # up" keeps "c#4 ".
    if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])))) return text.substr(0, i);
  }
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

int ToInt(const std::string& word, int line, int low, int high) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character it cannot use: for "12x" it returns 12 with used at 2 of 3,
  // and the word is refused.
  if (used != word.size() || value < low || value > high) {
    throw TuneError(line, "expected a number from " + std::to_string(low) + " to " + std::to_string(high) +
                              ", found \"" + word + "\"");
  }
  return value;
}

std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> bars;
  std::string bar;
  std::istringstream in(text);
  while (std::getline(in, bar, '|')) {
    bar = Trim(bar);
    // Bars without content are dropped, so "| c4 | | d4 |" gives two.
    if (!bar.empty()) bars.push_back(bar);
  }
  return bars;
}

std::vector<std::string> BarTokens(const std::string& bar, int line) {
  std::vector<std::string> tokens;
  std::string token;
  bool inChord = false;
  for (char c : bar) {
    if (c == '[') {
      if (inChord) throw TuneError(line, "chord inside a chord");
      inChord = true;
    } else if (c == ']') {
      if (!inChord) throw TuneError(line, "\"]\" without \"[\"");
      inChord = false;
    }
    // Blanks inside a chord do not split it, and the brackets stay for ParseItem: "[c4 e4]*2 r"
    // becomes "[c4 e4]*2" and "r".
    if (std::isspace(static_cast<unsigned char>(c)) && !inChord) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (inChord) throw TuneError(line, "\"[\" without \"]\"");
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

int Key(const std::string& pitch, int line) {
  static const std::map<char, int> kSemitones = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11}};
  const auto letter = pitch.empty() ? kSemitones.end() : kSemitones.find(pitch[0]);
  if (letter == kSemitones.end()) throw TuneError(line, "not a note: \"" + pitch + "\"");
  int semitone = letter->second;
  std::size_t at = 1;
  if (at < pitch.size() && pitch[at] == '#') {
    ++semitone;
    // A "b" is a flat only if something follows it: "bb3" is B flat, 12 * 4 + 11 - 1 = 58.
    ++at;
  } else if (at + 1 < pitch.size() && pitch[at] == 'b') {
    --semitone;
    ++at;
  }
  const int octave = ToInt(pitch.substr(at), line, 0, 8);
  // "c4" gives 12 * 5 + 0 = 60. The results run from 11 for "cb0" to 120 for "b#8", inside MIDI's
  // 0 to 127.
  return 12 * (octave + 1) + semitone;
}

Item ParseItem(std::string token, int line) {
  Item item;
  if (!token.empty() && token[0] == '!') {
    item.accent = 20;
    token.erase(0, 1);
  }
  std::size_t end;
  if (!token.empty() && token[0] == '[') {
    // Relies on BarTokens having paired the brackets.
    end = token.find(']');
    for (const std::string& pitch : Words(token.substr(1, end - 1))) item.keys.push_back(Key(pitch, line));
    if (item.keys.empty()) throw TuneError(line, "empty chord");
    ++end;
  } else {
    end = token.find_first_of("*/'~");
    if (end == std::string::npos) end = token.size();
    const std::string pitch = token.substr(0, end);
    // A rest is an item without keys.
    if (pitch != "r") item.keys.push_back(Key(pitch, line));
  }
  std::string rest = token.substr(end);
  // The mark stands last but is taken off first, which leaves the numbers alone: "c4*3/2'" sounds
  // for half of one and a half beats.
  if (!rest.empty() && (rest.back() == '\'' || rest.back() == '~')) {
    item.sounding = rest.back() == '\'' ? 0.5 : 1.0;
    rest.pop_back();
  }
  int times = 1;
  int divide = 1;
  if (!rest.empty() && rest[0] == '*') {
    const auto slash = rest.find('/');
    // Without a slash the count wraps to a huge one and substr takes all that is left.
    times = ToInt(rest.substr(1, slash - 1), line, 1, 64);
    rest = slash == std::string::npos ? "" : rest.substr(slash);
  }
  if (!rest.empty() && rest[0] == '/') {
    divide = ToInt(rest.substr(1), line, 1, 64);
    rest.clear();
  }
  if (!rest.empty()) throw TuneError(line, "cannot read \"" + token + "\"");
  // Multiplying before dividing keeps the length exact; a remainder means that it falls between
  // two ticks.
  if (kTicksPerBeat * times % divide != 0) throw TuneError(line, "length off the tick grid: \"" + token + "\"");
  item.length = static_cast<long>(kTicksPerBeat) * times / divide;
  return item;
}

}  // namespace make_midi

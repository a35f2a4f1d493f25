#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "program_on_screen.h"

namespace powapon::testing {

// The stage's rows above the captions: frames and shakes fill them with picture colours alone.
inline constexpr int kRowsAboveCaptions = 175;

// The picture that alone fills the top rows of the stage, or "" when they show several colours or
// one that is no picture's.
std::string SolidPicture(const QImage& stage, int rows = kRowsAboveCaptions);

bool IsTitlePicture(const std::string& picture);

// Waits until a single picture fills the stage: the title loop or the story has drawn; false when
// none did within the timeout.
bool ShowsAPicture(const ProgramOnScreen& program, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits until one of these pictures alone fills the stage; false when none did within the timeout.
bool ShowsOneOf(const ProgramOnScreen& program, const std::set<std::string>& pictures,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits until the stage has kept the same pixels for `still`; the stage then, or a null image when
// it was still changing at the timeout.
QImage StillStage(const ProgramOnScreen& program, std::chrono::milliseconds still, std::chrono::milliseconds timeout);

// Every colour in a part of an image.
std::set<TColor> ColoursIn(const QImage& image, const QRect& area);

struct Sighting {
  std::string picture;
  std::chrono::steady_clock::time_point at;
};

// Grabs the stage again and again and records each change of the picture that fills it, passing
// over grabs that show no single picture, until enough(sightings) holds or the timeout has passed.
// look sees every grab.
std::vector<Sighting> WatchStage(const ProgramOnScreen& program, std::chrono::milliseconds timeout,
                                 const std::function<bool(const std::vector<Sighting>&)>& enough,
                                 const std::function<void(const QImage&)>& look = {});

std::vector<std::string> Pictures(const std::vector<Sighting>& sightings);
std::string Joined(const std::vector<std::string>& names);

// How many places `to` lies after `from` in a cycle of pictures, or -1 when one is not in it.
int StepsAlong(const std::vector<std::string>& cycle, const std::string& from, const std::string& to);

}  // namespace powapon::testing

/*
 * Grabs the program's stage and turns its pixels back into picture names that tests can compare.
 * The waits poll SolidPicture through Eventually, while WatchStage turns its answers into a
 * time-stamped list that Pictures, Joined and StepsAlong reduce to names, text and distances.
 * Nothing is kept between calls, so a picture shown only between two grabs goes unseen.
 */
#include "stage_watch.h"

#include <algorithm>
#include <thread>

#include "support/eventually.h"

namespace powapon::testing {

std::string SolidPicture(const QImage& stage, int rows) {
  if (stage.isNull()) return "";
  // The top left pixel sets the colour and one differing pixel below or beside it gives "". With
  // the default 175 rows a caption at rows 180 to 199 does not disturb the answer.
  const TColor colour = PixelAt(stage, 0, 0);
  for (int y = 0; y < std::min(rows, stage.height()); ++y)
    for (int x = 0; x < stage.width(); ++x)
      if (PixelAt(stage, x, y) != colour) return "";
  return TestAppFolder::PictureOf(colour);
}

bool IsTitlePicture(const std::string& picture) { return picture.size() == 2 && picture[0] == 't'; }

bool ShowsAPicture(const ProgramOnScreen& program, std::chrono::milliseconds timeout) {
  return Eventually([&] { return !SolidPicture(program.Stage()).empty(); }, timeout);
}

bool ShowsOneOf(const ProgramOnScreen& program, const std::set<std::string>& pictures,
                std::chrono::milliseconds timeout) {
  return Eventually([&] { return pictures.count(SolidPicture(program.Stage())) > 0; }, timeout);
}

QImage StillStage(const ProgramOnScreen& program, std::chrono::milliseconds still, std::chrono::milliseconds timeout) {
  QImage last = program.Stage();
  // The clock restarts at each changed grab: for a `still` of 1500 ms and a last change at 4 s,
  // the wait ends at 5.5 s at the earliest. The timeout has to be longer than `still`.
  auto since = std::chrono::steady_clock::now();
  const bool stood = Eventually(
      [&] {
        QImage now = program.Stage();
        if (now != last) {
          last = std::move(now);
          since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - since >= still;
      },
      timeout);
  return stood ? last : QImage();
}

std::set<TColor> ColoursIn(const QImage& image, const QRect& area) {
  std::set<TColor> colours;
  // Clipping keeps PixelAt within the image. QRect's bottom and right are inclusive, hence the <=
  // below, and an area wholly outside gives an empty set.
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) colours.insert(PixelAt(image, x, y));
  return colours;
}

std::vector<Sighting> WatchStage(const ProgramOnScreen& program, std::chrono::milliseconds timeout,
                                 const std::function<bool(const std::vector<Sighting>&)>& enough,
                                 const std::function<void(const QImage&)>& look) {
  std::vector<Sighting> sightings;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The predicate is asked before the first grab too, so it must cope with an empty list.
  while (std::chrono::steady_clock::now() < deadline && !enough(sightings)) {
    const QImage stage = program.Stage();
    const auto now = std::chrono::steady_clock::now();
    if (look) look(stage);
    const std::string picture = SolidPicture(stage);
    // Only a change from the last recorded picture counts: t1, mixed colours, t1 is one sighting,
    // but t1, t2, t1 is three.
    if (!picture.empty() && (sightings.empty() || sightings.back().picture != picture))
      sightings.push_back({picture, now});
    // A grab takes a few milliseconds; the pause leaves the program the processor it needs.
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  return sightings;
}

std::vector<std::string> Pictures(const std::vector<Sighting>& sightings) {
  std::vector<std::string> names;
  for (const Sighting& s : sightings) names.push_back(s.picture);
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

int StepsAlong(const std::vector<std::string>& cycle, const std::string& from, const std::string& to) {
  const auto a = std::find(cycle.begin(), cycle.end(), from);
  const auto b = std::find(cycle.begin(), cycle.end(), to);
  if (a == cycle.end() || b == cycle.end()) return -1;
  const int n = int(cycle.size());
  // Adding n keeps the remainder from going negative: from t4 to t1 in a cycle of four is (0 - 3 +
  // 4) % 4 = 1. An empty cycle has already returned -1, so n is not zero here.
  return int(((b - cycle.begin()) - (a - cycle.begin()) + n) % n);
}

}  // namespace powapon::testing

/*
 * Finds a step's caption by scanning the rows in order; an unused range, 0 to -1, matches no step.
 */
#include "scene/caption_table.h"

namespace powapon {

std::optional<std::string_view> CaptionForStep(int step) {
  for (const CaptionRow& row : kCaptionTable) {
    for (const StepRange& range : row.Steps) {
      if (step >= range.First && step <= range.Last) return row.Text;
    }
  }
  return std::nullopt;
}

}  // namespace powapon

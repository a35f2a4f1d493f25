#pragma once

namespace powapon {

// Which title slot a tick of the title loop shows, by TitleTick modulo 4: 0 for bak1, 1 for bak2,
// 2 for bak3, 3 for bak4.
constexpr int TitleSlot(int TitleTick) { return TitleTick % 4; }

}  // namespace powapon

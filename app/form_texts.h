#pragma once

#include <array>

namespace powapon {

inline constexpr const char* kFormCaption = "ヌカペム ver1.0 ﾎﾛﾀ･ｻﾞﾝﾊﾟ";
inline constexpr const char* kButtonCaption = "なんでもまほう！";
// What assistive technology calls the stage while it shows no caption.
inline constexpr const char* kStageName = "ステージ";

// The credits: four lines joined by a carriage return each, the third line empty.
inline constexpr const char* kCredits =
    "つくった人:ミモルテン／ポコラ\r"
    "原案・音楽:ＺＵＲＯＭＩ\r"
    "\r"
    "BY ホロタ・ザンパ";

// The closing messages, by Random(6).
inline constexpr std::array<const char*, 6> kClosingMessages = {
    "にゃむらすらからからっっやーりーたーい!!",
    "ぴしっぴしっ",
    "ピンクと青、にゃにんむんにむにららら!!",
    "痛いのなおさなきゃだめだよ!!",
    "ヌカペム大ブーム!!",
    "チム、チム!",
};

}  // namespace powapon

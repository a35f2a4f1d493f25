// The stage's drawing against plain copies of the same bytes, in one run: a jittered frame, a
// shake frame and a caption against a memcpy of the stage, an idle shake tick against an empty
// call and against the toolkit's own delivery of a timer tick. Prints ratios only.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/qt_text_engine.h"
#include "desktop/tform1.h"
#include "scene/caption.h"
#include "scene/caption_table.h"
#include "scene/copy_jittered.h"
#include "support/fake_bitmap_decoder.h"
#include "support/fake_media_player.h"
#include "support/recording_boxes.h"
#include "support/scripted_random.h"

using namespace powapon;
using namespace powapon::testing;

namespace {

// Hands out the values in turn, so that every iteration draws the same frames. It writes down
// what it was asked; the benchmarks clear that as they go.
ScriptedRandom Cycling(std::vector<int> values) {
  ScriptedRandom random;
  random.SetCycle(std::move(values));
  return random;
}

// A stage with a picture on it that every frame starts from.
Bitmap Busy() {
  Bitmap stage(250, 200, clWhite);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 250; ++x) stage.Row(y)[x] = Rgb(x, y, (x * y) & 0xFF);
  }
  return stage;
}

void StageMemcpy(benchmark::State& state) {
  std::vector<TColor> from = Busy().Pixels, to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(TColor));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// One frame of the title loop or the animator: a 50x40 picture stretched over the stage.
void JitteredFrame(benchmark::State& state) {
  ScriptedRandom random = Cycling({0, 1, 2, 3, 4, 5, 6});
  TImage stage(250, 200), slot(49, 33);
  Bitmap picture(50, 40, clWhite);
  for (int i = 0; i < 2000; ++i) picture.Pixels[i] = Rgb(i & 0xFF, (i * 7) & 0xFF, (i * 13) & 0xFF);
  slot.SetPicture(picture);
  for (auto _ : state) {
    CopyJittered(stage, slot, random);
    random.asked.clear();
    benchmark::DoNotOptimize(stage.CanvasBitmap().Pixels.data());
    benchmark::ClobberMemory();
  }
}

// One shake frame through Timer2Timer: random rectangle choice and the stage stretched onto itself.
void ShakeFrame(benchmark::State& state, std::vector<int> values) {
  ScriptedRandom random = Cycling(std::move(values));
  QtTextEngine text;
  FakeBitmapDecoder decoder;
  Scene scene("/nowhere/", random, text, decoder);
  scene.cg.SetPicture(Busy());
  for (auto _ : state) {
    scene.ShakeTick = 1;
    scene.Timer2Timer();
    random.asked.clear();
    benchmark::DoNotOptimize(scene.cg.CanvasBitmap().Pixels.data());
    benchmark::ClobberMemory();
  }
}

void CaptionDraw(benchmark::State& state) {
  ScriptedRandom random = Cycling({3, 3});
  QtTextEngine text;
  TImage stage(250, 200);
  stage.SetTextEngine(&text);
  const std::string_view caption = *CaptionForStep(5);  // the longest line
  for (auto _ : state) {
    DrawCaption(stage.Canvas(), caption, random);
    random.asked.clear();
    benchmark::DoNotOptimize(stage.CanvasBitmap().Pixels.data());
  }
}

[[gnu::noinline]] void Nothing() { benchmark::ClobberMemory(); }

void EmptyCall(benchmark::State& state) {
  void (*volatile call)() = Nothing;
  for (auto _ : state) call();
}

void IdleTimer2Timer(benchmark::State& state) {
  ScriptedRandom random;
  QtTextEngine text;
  FakeBitmapDecoder decoder;
  Scene scene("/nowhere/", random, text, decoder);
  for (auto _ : state) scene.Timer2Timer();
}

// The toolkit's delivery of one timer tick to its handler, the waiting left out.
void DeliverTicks(benchmark::State& state, QTimer& timer) {
  QTimerEvent tick(timer.timerId());
  for (auto _ : state) QCoreApplication::sendEvent(&timer, &tick);
}

void ToolkitTickToEmptyHandler(benchmark::State& state) {
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [] { Nothing(); });
  timer.start(3600 * 1000);
  DeliverTicks(state, timer);
}

// The window's own Timer2 and its handler with the error report around it, while idle.
void ToolkitTickToIdleTimer2(benchmark::State& state) {
  ScriptedRandom random;
  RecordingBoxes boxes;
  TForm1 form(FormParts{"/nowhere/", &random, &boxes, std::make_unique<FakeMediaPlayer>()});
  form.Timer1->stop();
  form.Timer3->stop();
  DeliverTicks(state, *form.Timer2);
}

// Prints each benchmark's time as a ratio to its baseline from the same run, taking the median of
// each one's repetitions.
class RatioReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      }
    }
  }
  void Finalize() override {
    const std::pair<const char*, const char*> rows[] = {
        {"CopyJittered frame", "memcpy of the stage"},
        {"shake frame, middle zoom", "memcpy of the stage"},
        {"shake frame, wide mirrored", "memcpy of the stage"},
        {"caption draw", "memcpy of the stage"},
        {"idle Timer2Timer", "empty call"},
        {"toolkit tick to idle Timer2", "toolkit tick to empty handler"},
    };
    for (const auto& [name, baseline] : rows) {
      if (times_.count(name) && times_.count(baseline)) {
        std::printf("%-28s %7.2f x %s\n", name, Median(times_[name]) / Median(times_[baseline]), baseline);
      }
    }
  }

 private:
  static double Median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
  }

  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  // Repeated, so that a busy moment of the machine does not decide a ratio.
  for (auto* bench : {
           benchmark::RegisterBenchmark("memcpy of the stage", StageMemcpy),
           benchmark::RegisterBenchmark("CopyJittered frame", JitteredFrame),
           // Random(2), then Bottom, Right, Top, Left.
           benchmark::RegisterBenchmark("shake frame, middle zoom", ShakeFrame, std::vector<int>{0, 6, 10, 6, 10}),
           benchmark::RegisterBenchmark("shake frame, wide mirrored", ShakeFrame,
                                        std::vector<int>{1, 190, 20, 10, 100}),
           benchmark::RegisterBenchmark("caption draw", CaptionDraw),
           benchmark::RegisterBenchmark("empty call", EmptyCall),
           benchmark::RegisterBenchmark("idle Timer2Timer", IdleTimer2Timer),
           benchmark::RegisterBenchmark("toolkit tick to empty handler", ToolkitTickToEmptyHandler),
           benchmark::RegisterBenchmark("toolkit tick to idle Timer2", ToolkitTickToIdleTimer2),
       }) {
    bench->Repetitions(5);
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

/*
 * Loads the two sound modules on first use from a folder beside the executable and makes outputs
 * and the synthesizer through functions looked up in them by name. A missing output module gives a
 * null output, so the caller can go on to its next choice; a missing synthesizer module throws.
 */
#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

#include "base/executable_path.h"
#include "music/sound_libraries.h"
#include "music/sound_modules.h"

namespace powapon {
namespace {

std::filesystem::path ModuleFolder() { return std::filesystem::path(ExecutablePath()).parent_path() / "music"; }

class LoadedLibraries final : public SoundLibraries {
 public:
  std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                          const std::atomic<bool>& quit) override {
    const auto open = Symbol<OpenOutputFunction>(outputs_, "output.so", kOpenOutputSymbol);
    return open ? std::unique_ptr<SoundOutput>(open(choice, wakeup, quit)) : nullptr;
  }

  std::unique_ptr<ChannelSynth> MakeSynth(const std::string& soundFont) override {
    const auto make = Symbol<MakeSynthFunction>(synth_, "synth.so", kMakeSynthSymbol);
    // MusicService::Run catches this runtime_error and ends in NoSoundFont.
    if (!make) throw std::runtime_error("no synthesizer library");
    return std::unique_ptr<ChannelSynth>(make(soundFont));
  }

 private:
  // The module is loaded once and never unloaded: what it made may live on.
  template <class Function>
  static Function* Symbol(void*& module, const char* file, const char* name) {
    // A failed load leaves the handle null, so the next call tries again. RTLD_NOW makes
    // unresolved symbols fail here and not during playing.
    if (!module) module = ::dlopen((ModuleFolder() / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<Function*>(::dlsym(module, name)) : nullptr;
  }

  void* outputs_ = nullptr;
  void* synth_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundLibraries> LoadedSoundLibraries() { return std::make_unique<LoadedLibraries>(); }

}  // namespace powapon

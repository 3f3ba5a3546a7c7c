#include "core/context.h"

#include "core/safe_file.h"
#include "core/settings.h"
#include "core/ui_services.h"

#include <cstdlib>
#include <unistd.h>

namespace lirvo {

namespace {

TQ6Context* gCurrent = nullptr;

std::filesystem::path HomeDir() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

std::filesystem::path XdgDir(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v) return v;
  return HomeDir() / fallback;
}

std::filesystem::path ExeDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

TQ6Context::TQ6Context()
    : FHeadless(std::make_unique<THeadlessUI>()),
      FUI(FHeadless.get()),
      FClock(std::make_unique<TSystemClock>()),
      FGuids(std::make_unique<TRandomGuidGenerator>()) {}

TQ6Context::~TQ6Context() = default;

void TQ6Context::SetUI(IUserInterface* ui) { FUI = ui ? ui : FHeadless.get(); }

TQ6InitFile& TQ6Context::Settings() {
  if (!FSettings) FSettings = std::make_unique<TQ6InitFile>(SettingsFile());
  return *FSettings;
}

void TQ6Context::SetSettings(std::unique_ptr<TQ6InitFile> settings) { FSettings = std::move(settings); }

void TQ6Context::ReleaseSettings() { FSettings.reset(); }

std::filesystem::path TQ6Context::SettingsFile() const {
  return FSettingsFile.empty() ? ConfigDir() / "lirvo.ini" : FSettingsFile;
}

std::filesystem::path TQ6Context::InstallDataDir() const {
  if (const char* d = std::getenv("LIRVO_DATA_DIR"); d && *d) return d;
  auto exe = ExeDir();
  if (std::filesystem::exists(exe / "share/lirvo")) return exe / "share/lirvo";
  if (std::filesystem::exists(exe / "../share/lirvo")) return (exe / "../share/lirvo").lexically_normal();
#ifdef LIRVO_DATA_DIR_BUILD
  return LIRVO_DATA_DIR_BUILD;
#else
  return exe / "share/lirvo";
#endif
}

std::filesystem::path TQ6Context::UserDataDir() const { return XdgDir("XDG_DATA_HOME", ".local/share") / "lirvo"; }

std::filesystem::path TQ6Context::ConfigDir() const { return XdgDir("XDG_CONFIG_HOME", ".config") / "Sarnwerk"; }

TBatchEdit::TBatchEdit() : FPrevious(Q6().NotifyWindows) { Q6().NotifyWindows = false; }

TBatchEdit::~TBatchEdit() { Q6().NotifyWindows = FPrevious; }

TQ6Context& Q6() {
  static TQ6Context program;
  return gCurrent ? *gCurrent : program;
}

TScopedContext::TScopedContext() : FContext(std::make_unique<TQ6Context>()), FPrevious(gCurrent) {
  FContext->SetGuids(std::make_unique<TSequentialGuidGenerator>());
  FContext->SetClock(std::make_unique<TFixedClock>(EncodeDate(2026, 1, 15) + 0.5));
  FSettingsFile = MakeTempFile("lirvo-settings-", ".ini");
  FContext->SetSettingsFile(FSettingsFile);
  gCurrent = FContext.get();
}

TScopedContext::~TScopedContext() {
  FContext->ReleaseSettings();
  gCurrent = FPrevious;
  std::error_code ec;
  std::filesystem::remove(FSettingsFile, ec);
}

}  // namespace lirvo

/*
 * Stores one write observer in the current context, where saving, loading and clean-up code looks
 * it up, and builds backup names through ProjectPartFileName.
 */
#include "project/project_files.h"

#include "core/context.h"
#include "core/part_file.h"

#include <utility>

namespace lirvo {

namespace {

/// The part-write observer of the current context.
struct TPartWritePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  std::unique_ptr<IPartWriteObserver> Observer;
};

}  // namespace

std::string BackupFileName(const std::string& baseName, const std::string& extension) {
  return ProjectPartFileName(baseName, extension, true);
}

void InstallPartWriteObserver(std::unique_ptr<IPartWriteObserver> observer) {
  // The assignment destroys the previous observer, so pointers obtained earlier from
  // PartWriteObserver() dangle.
  Q6().Part<TPartWritePart>().Observer = std::move(observer);
}

IPartWriteObserver* PartWriteObserver() {
  const TPartWritePart* observed = Q6().FindPart<TPartWritePart>();
  // Null both before the first install and after nullptr was installed.
  return observed ? observed->Observer.get() : nullptr;
}

}  // namespace lirvo

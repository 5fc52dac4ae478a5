#include "shell/command_host.hpp"

namespace tallora::shell {

CommandHost::CommandHost(const context::AppContext& context, const service::SavedState& saved, DesktopApp& desktop,
                         CommandHostOptions options)
    : pool_(options.workers == nullptr ? std::make_unique<service::WorkerPool>(options.evaluation_threads) : nullptr),
      pool_runner_(pool_ ? std::make_unique<WorkerPoolRunner>(*pool_) : nullptr),
      services_{context, desktop, options.workers != nullptr ? *options.workers : *pool_runner_, state_, saved},
      dispatcher_(services_),
      bridge_(context.permissions, dispatcher_) {
  services_.saves = &saves_;
  if (options.launcher_places) services_.launcher_places = std::move(options.launcher_places);
}

CommandHost::~CommandHost() {
  // The tasks use the services and the state, which go before the pool does.
  wait_idle();
}

void CommandHost::wait_idle() {
  if (pool_) pool_->wait_idle();
  saves_.wait_idle();
}

}  // namespace tallora::shell

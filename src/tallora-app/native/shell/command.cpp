#include "shell/command.hpp"

#include <atomic>

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"
#include "tallora-core/invariant.hpp"

namespace tallora::shell {

struct Responder::State {
  Sink sink;
  std::atomic<bool> answered{false};
};

std::string json_string(std::string_view text) { return service::compact_text(nlohmann::json(std::string(text))); }

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Responder::operator()(CommandResult answer) {
  if (state_->answered.exchange(true)) invariant_failure("a command was answered twice");
  state_->sink(std::move(answer));
}

bool Responder::answered() const { return state_->answered.load(); }

}  // namespace tallora::shell

#include "shell/dispatcher.hpp"

#include <exception>
#include <new>
#include <utility>

#include "service/calculation_json.hpp"

namespace tallora::shell {

namespace {

CommandResult rejection(Rejection kind, std::exception_ptr failure) {
  std::string message = internal_failure_message(std::move(failure));
  if (kind == Rejection::error_record) {
    return CommandResult::failure(
        service::to_json(service::CalculationErrorResponse{"internal", std::move(message), {}}));
  }
  return CommandResult::failure_message(message);
}

// Runs a bound command; nothing escapes.
CommandResult run(const CommandSpec& command, const BoundCommand& bound, Services& services) {
  try {
    return bound(services);
  } catch (...) {
    return rejection(command.rejection, std::current_exception());
  }
}

}  // namespace

std::string internal_failure_message(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::bad_alloc&) {
    return "Tallora ran out of memory. Close other programs or shorten the input, then try again.";
  } catch (const std::exception& error) {
    return std::string("Tallora could not finish the command: ") + error.what();
  } catch (...) {
    return "Tallora could not finish the command.";
  }
}

bool Dispatcher::invoke_handler(std::string_view name, const nlohmann::json& args, const std::string& window,
                                Responder respond) {
  const CommandSpec* command = find_command(name, table_);
  if (command == nullptr) return false;

  BoundCommand bound;
  try {
    bound = command->read(service::Arguments(command->name, args), window);
  } catch (const service::ArgumentError& error) {
    respond(CommandResult::failure_message(error.what()));
    return true;
  } catch (...) {
    respond(rejection(command->rejection, std::current_exception()));
    return true;
  }

  Services& services = services_;
  if (command->runs_on == RunsOn::save_queue && services.saves != nullptr) {
    try {
      services.saves->post(
          std::string(command->name), [&services, command, bound] { return run(*command, bound, services); },
          [respond](CommandResult answer) mutable { respond(std::move(answer)); });
    } catch (...) {
      if (!respond.answered()) respond(rejection(command->rejection, std::current_exception()));
    }
    return true;
  }
  if (command->runs_on != RunsOn::worker) {
    respond(run(*command, bound, services_));
    return true;
  }
  // The task holds the read arguments, never the JSON they came in.
  try {
    services_.workers.spawn(
        [&services, command, bound = std::move(bound), respond]() mutable { respond(run(*command, bound, services)); });
  } catch (...) {
    // No worker took it: the command is answered here.
    if (!respond.answered()) respond(rejection(command->rejection, std::current_exception()));
  }
  return true;
}

}  // namespace tallora::shell

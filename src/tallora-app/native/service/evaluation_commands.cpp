#include "service/evaluation_commands.hpp"

#include "service/calculation_json.hpp"
#include "service/command_args.hpp"
#include "service/request_limits.hpp"
#include "service/settings_wire.hpp"
#include "tallora-core/evaluator.hpp"
#include "tallora-core/result.hpp"

namespace tallora::service {

namespace {

constexpr std::string_view EVALUATE_EXPRESSION = "evaluate_expression";
constexpr std::string_view EVALUATE_DOCUMENT_LINES = "evaluate_document_lines";

bool precision_in_range(std::uint16_t digits) { return digits == 0 || (digits >= 2 && digits <= 256); }

CommandResult reject(CalculationErrorResponse error) { return CommandResult::failure(to_json(error)); }

CommandResult reject_internal(std::string_view message) {
  return reject({"internal", std::string(message), std::nullopt});
}

}  // namespace

std::optional<std::string_view> check_settings(const CalculationSettings& calculation, const DisplaySettings& display) {
  if (!precision_in_range(calculation.precision) || !precision_in_range(display.precision)) return PRECISION_MESSAGE;
  if (calculation.locale.decimal_separator == calculation.locale.grouping_separator ||
      display.locale.decimal_separator == display.locale.grouping_separator)
    return SEPARATORS_MESSAGE;
  return std::nullopt;
}

ExpressionRequest read_expression_request(const Arguments& args) {
  ExpressionRequest request;
  request.input = args.get<std::string>("input");
  request.calculation = args.get<CalculationSettings>("calculationSettings");
  request.display = args.get<DisplaySettings>("displaySettings");
  request.automatic_ans = args.get<bool>("automaticAns");
  request.commit_result = args.get<bool>("commitResult");
  request.last_result = args.optional<std::string>("lastResult");
  return request;
}

DocumentRequest read_document_request(const Arguments& args) {
  DocumentRequest request;
  request.lines = args.get<std::vector<std::string>>("lines");
  request.calculation = args.get<CalculationSettings>("calculationSettings");
  request.display = args.get<DisplaySettings>("displaySettings");
  request.automatic_ans = args.get<bool>("automaticAns");
  return request;
}

CommandResult evaluate_expression(AppState& state, const nlohmann::json& args) {
  ExpressionRequest request;
  try {
    request = read_expression_request(Arguments(EVALUATE_EXPRESSION, args));
  } catch (const ArgumentError& error) {
    return CommandResult::failure_message(error.what());
  }
  return evaluate_expression(state, request);
}

CommandResult evaluate_document_lines(AppState& state, const nlohmann::json& args) {
  DocumentRequest request;
  try {
    request = read_document_request(Arguments(EVALUATE_DOCUMENT_LINES, args));
  } catch (const ArgumentError& error) {
    return CommandResult::failure_message(error.what());
  }
  return evaluate_document_lines(state, request);
}

CommandResult evaluate_expression(AppState& state, const ExpressionRequest& request) {
  const std::string& input = request.input;
  const CalculationSettings& calculation = request.calculation;
  const DisplaySettings& display = request.display;
  const bool automatic_ans = request.automatic_ans;
  const bool commit_result = request.commit_result;
  const std::optional<std::string>& last_result = request.last_result;
  if (auto problem = check_settings(calculation, display)) return reject({"settings", std::string(*problem), {}});
  if (auto too_long = expression_bound_failure(input)) return reject_internal(*too_long);

  Context variables;
  if (automatic_ans) {
    std::optional<Value> previous;
    bool copied = true;
    // A copy that fails (memory) leaves the stored value as it was: the lock is not poisoned.
    if (!state.result_context.with([&](const std::optional<Value>& stored) {
          try {
            previous = stored;
          } catch (const std::exception&) {
            copied = false;
          }
        }) ||
        !copied) {
      return reject_internal("Tallora could not read the result context.");
    }
    // A remembered text over the bound is as unreadable as a malformed one.
    if (!previous && last_result && !expression_bound_failure(*last_result)) {
      // The remembered text is canonical: "." is its decimal point and it has no grouping,
      // whatever the request's locale and decimal input.
      CalculationSettings canonical = calculation;
      canonical.decimal_input = false;
      try {
        previous = evaluate(*last_result, Context{}, canonical);
      } catch (const CalcError&) {
        // An unreadable remembered text simply means there is no previous result.
      }
    }
    if (previous) variables.emplace("ans", std::move(*previous));
  }

  Value value;
  try {
    value = evaluate(input, variables, calculation);
  } catch (const CalcError& error) {
    return reject(CalculationErrorResponse::from(error));
  }

  if (commit_result && automatic_ans) {
    // Copied before the lock, so that the stored value is replaced whole or not at all.
    std::optional<Value> committed;
    try {
      committed = value;
    } catch (const std::exception&) {
      return reject_internal("Tallora could not update the result context.");
    }
    if (!state.result_context.with([&](std::optional<Value>& stored) { stored = std::move(committed); }))
      return reject_internal("Tallora could not update the result context.");
  }
  return CommandResult::success(to_json(value.result(display)));
}

CommandResult evaluate_document_lines(AppState& state, const DocumentRequest& request) {
  const std::vector<std::string>& lines = request.lines;
  const CalculationSettings& calculation = request.calculation;
  const DisplaySettings& display = request.display;
  const bool automatic_ans = request.automatic_ans;
  if (auto problem = check_settings(calculation, display)) return CommandResult::failure_message(*problem);
  if (auto too_long = document_bound_failure(lines)) return CommandResult::failure_message(*too_long);

  std::string answer;
  std::exception_ptr failure;
  const bool reached = state.document_cache.with([&](DocumentCache& cache) {
    try {
      // The results are the cache's own, so they are written out while the cache is held.
      answer = to_json(cache.evaluate(lines, calculation, display, automatic_ans));
    } catch (...) {
      // The cache may be half updated: the next document starts afresh instead of finding a
      // poisoned lock. The failure itself is this request's answer.
      cache = DocumentCache{};
      failure = std::current_exception();
    }
  });
  if (!reached) return CommandResult::failure_message("Tallora could not access its document cache.");
  if (failure) std::rethrow_exception(failure);
  return CommandResult::success(std::move(answer));
}

CommandResult clear_result_context(AppState& state) {
  try {
    if (state.result_context.with([](std::optional<Value>& stored) { stored.reset(); })) return CommandResult::null();
  } catch (const std::exception&) {
  }
  return CommandResult::failure_message("Tallora could not clear the result context.");
}

}  // namespace tallora::service

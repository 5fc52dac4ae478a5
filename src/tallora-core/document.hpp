// Line-mode documents: lines evaluated top to bottom, each line's value a variable for the lines below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallora-core/result.hpp"
#include "tallora-core/settings.hpp"
#include "tallora-core/value.hpp"

namespace tallora {

/// Lines at this index and beyond are never evaluated.
inline constexpr std::size_t MAX_EVALUATED_LINES = 500;

/// One line's outcome: a value (with the assigned name for an assignment), an error, or nothing.
struct LineResult {
  std::optional<CalculationResponse> value;
  std::optional<std::string> assigned;
  std::optional<std::string> error;
  std::optional<std::string> error_kind;

  friend bool operator==(const LineResult&, const LineResult&) = default;
};

/// Stores `value` under `name`, replacing and dropping any value it held.
void bind(Context& context, std::string name, Value value);

/// The engine's memory of a Line-mode document, so that an edit re-evaluates only from the first
/// changed line. Callers serialise calls on one cache.
class DocumentCache {
public:
  /// One result per line, in order: the cache's own list, valid until the next call (copy it to keep it).
  const std::vector<LineResult>& evaluate(const std::vector<std::string>& lines, const CalculationSettings& calculation,
                                          const DisplaySettings& display, bool automatic_ans);

  std::size_t size() const noexcept { return texts_.size(); }

private:
  // Instead of a full environment per line, the cache keeps the one environment after its last
  // line. A line's value lives there under its "line<number>" name, which no other line binds;
  // dropping lines erases the names they bound and restores each from the nearest line above that
  // bound it. That holds one value per line, and an edit costs the lines from the edit on.

  /// The names line `index` bound its value to, its "line<number>" last; none when it has no value.
  std::vector<std::string> bound_names(std::size_t index) const;
  void drop_lines_from(std::size_t count);
  void clear() noexcept;

  // The line texts as received and their results, index by index.
  std::vector<std::string> texts_;
  std::vector<LineResult> results_;
  Context environment_;
  std::optional<CalculationSettings> last_calculation_;
  std::optional<DisplaySettings> last_display_;
  bool last_automatic_ans_ = false;
};

}  // namespace tallora

// The four commands of the pages on the saved-state files.
#pragma once

#include <nlohmann/json.hpp>

#include "service/command_result.hpp"
#include "service/event_sink.hpp"
#include "service/saved_state.hpp"
#include "service/stored_workspace.hpp"

namespace tallora::service {

/// Answers the stored `StoredPreferences` (compact, keys in declared order), null when nothing
/// usable is saved, or a message; falls back to the backup when the file is not valid JSON.
CommandResult load_preferences(const SavedState& state);

/// Whether a save is the first one of a file the load found nothing usable in. Such a save is
/// made only where no file is: a file of another release (which the load answers as nothing
/// saved) stays until the user changes something, and the save says why it was not made.
enum class SaveWhen { always, nothing_saved };

/// Saves the record, keeping the stored window size where the record lacks it, then emits
/// "preferences-changed" to every window. Answers null or a message.
CommandResult save_preferences(const SavedState& state, StoredPreferences preferences, EventSink& events,
                               SaveWhen when = SaveWhen::always);
/// The same, with the record read from the argument `preferences` first (and `ifAbsent`, when
/// true, making it a `SaveWhen::nothing_saved` save).
CommandResult save_preferences(const SavedState& state, const nlohmann::json& args, EventSink& events);

/// Like `load_preferences`, for `StoredWorkspace`.
CommandResult load_workspace(const SavedState& state);

/// Validates and saves the workspace. Answers null or a message.
CommandResult save_workspace(const SavedState& state, const StoredWorkspace& workspace,
                             SaveWhen when = SaveWhen::always);
/// The same, with the record read from the argument `workspace` first (and `ifAbsent` as above).
CommandResult save_workspace(const SavedState& state, const nlohmann::json& args);

}  // namespace tallora::service

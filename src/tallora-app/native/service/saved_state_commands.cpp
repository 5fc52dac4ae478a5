/*
 * Implements the load and save commands for the preferences and workspace files on top of
 * SavedState. load_file serves both loads. A missing file answers null. A main file that does not
 * parse falls back to its .json.bak sibling. A file of another version answers null. Failures that
 * leave unusable bytes on disk add the kept_at_next_save note. Saves decode their argument, and
 * with ifAbsent they hold back when a file is already in place; then they write atomically. The
 * preferences save also holds a FileWriterLock, fills a missing window size from the stored file,
 * and emits preferences-changed.
 */
#include "service/saved_state_commands.hpp"

#include "service/atomic_write.hpp"
#include "service/command_args.hpp"
#include "service/stored_workspace.hpp"
#include "service/unreadable_copies.hpp"

namespace tallora::service {
namespace {

// The per-file version, message prefixes and usability test for load_file; each prefix gets an
// error text appended.
struct LoadTexts {
  std::uint8_t version;
  const char* read_message;     // "{}" follows
  const char* recover_message;  // "{}" follows
  UsableRecord usable;
};

// The steps of the two load commands.
template <class Record>
CommandResult load_file(const SavedState& state, const ResolvedPath& path, const LoadTexts& texts,
                        Record (*decode)(const nlohmann::json&)) {
  if (!path.ok()) return CommandResult::failure_message(path.error);
  // A failure says so when the next save will keep the file's bytes under a name of their own.
  const auto failure = [&](std::string text) {
    std::string bytes;
    // Reads the raw entry rather than the UTF-8-checked text, so the note is added only when
    // non-empty bytes are present that `usable` refuses. An empty or unreadable entry gets no
    // note.
    if (!state.files().read_entry(path.path, bytes) && !bytes.empty() && !texts.usable(bytes)) {
      // Example: "bad value" becomes "bad value. " followed by the note; a text that already ends
      // in a period gets only the space.
      if (!text.ends_with('.')) text += '.';
      text += ' ';
      text += kept_at_next_save(path.path);
    }
    return CommandResult::failure_message(text);
  };

  const TextRead main = read_utf8_file(state.files(), path.path);
  // A file that does not exist yet is not an error: the command answers null, as it does for a
  // file of another version.
  if (main.error == std::errc::no_such_file_or_directory) return CommandResult::null();
  if (main.error) return failure(texts.read_message + main.error_text);

  nlohmann::json value;
  try {
    value = nlohmann::json::parse(main.text);
  } catch (const nlohmann::json::parse_error& main_error) {
    // The backup is tried only when the main file is valid UTF-8 but not valid JSON; a main file
    // that could not be read, or was not UTF-8, has already failed above.
    const TextRead backup = read_utf8_file(state.files(), sibling_with_extension(path.path, "json.bak"));
    // An unreadable backup reports the main file's parse error, not the backup's read error.
    if (backup.error) return failure(texts.read_message + json_error_text(main_error));
    try {
      value = nlohmann::json::parse(backup.text);
    } catch (const nlohmann::json::parse_error& backup_error) {
      return failure(texts.recover_message + json_error_text(backup_error));
    }
  }

  // The object and version checks apply to whichever file parsed, main or backup, and a mismatch
  // answers null rather than a failure.
  if (!value.is_object()) return CommandResult::null();
  const auto version = value.find("version");
  if (version == value.end() || !version->is_number_integer() || *version != texts.version) {
    return CommandResult::null();
  }
  try {
    const Record record = decode(value);
    if (auto invalid = record.validate()) return failure(*invalid);
    // The answer is the decoded record encoded again, not the file's own text.
    return CommandResult::success(compact_json(record));
  } catch (const DecodeError& error) {
    return failure(texts.read_message + std::string(error.what()));
  }
}

// A first save finds a file already in place: one this release can use was written meanwhile
// and stays; any other is left for the user's first change, and the save says why.
std::optional<CommandResult> file_in_place(const SavedState& state, const ResolvedPath& path, UsableRecord usable,
                                           const char* unsupported) {
  // When there is no path, or nothing exists at it, the save goes ahead as usual.
  if (!path.ok() || !state.files().has_metadata(path.path)) return std::nullopt;
  std::string bytes;
  // A usable file answers null without writing, so this save's content is dropped and the existing
  // file stays.
  if (!state.files().read_entry(path.path, bytes) && usable(bytes)) return CommandResult::null();
  // An unreadable entry or unusable bytes fail with the unsupported-version text, and the file is
  // not replaced by this save.
  return CommandResult::failure_message(std::string(unsupported) + ' ' + kept_at_next_save(path.path));
}

bool if_absent(const nlohmann::json& args) {
  const auto flag = args.find("ifAbsent");
  // Only a JSON true counts; a missing key, the string "true" or the number 1 all mean an
  // unconditional save.
  return flag != args.end() && flag->is_boolean() && flag->get<bool>();
}

}  // namespace

CommandResult load_preferences(const SavedState& state) {
  return load_file(state, state.preferences_path(),
                   {StoredPreferences::kVersion, "Tallora could not read its saved settings: ",
                    "Tallora could not recover its saved settings: ", is_usable_preferences_file},
                   decode_stored_preferences);
}

CommandResult load_workspace(const SavedState& state) {
  return load_file(state, state.workspace_path(),
                   {StoredWorkspace::kVersion, "Tallora could not read its saved workspace: ",
                    "Tallora could not recover its saved workspace: ", is_usable_workspace_file},
                   decode_stored_workspace);
}

CommandResult save_preferences(const SavedState& state, const nlohmann::json& args, EventSink& events) {
  StoredPreferences preferences;
  try {
    preferences = required_argument(args, "save_preferences", "preferences", decode_stored_preferences);
  } catch (const ArgumentError& error) {
    return CommandResult::failure_message(error.what());
  }
  return save_preferences(state, std::move(preferences), events,
                          if_absent(args) ? SaveWhen::nothing_saved : SaveWhen::always);
}

CommandResult save_preferences(const SavedState& state, StoredPreferences preferences, EventSink& events,
                               SaveWhen when) {
  // Hold off the window layer's size saver from reading the stored size until this save is done,
  // so that a size it stores in between is not lost.
  const ResolvedPath path = state.preferences_path();
  std::optional<FileWriterLock> lock;
  // The lock is optional because an unresolved path has nothing to lock; save_stored_preferences
  // then reports that path's error.
  if (path.ok()) lock.emplace(path.path);
  if (when == SaveWhen::nothing_saved) {
    if (auto kept = file_in_place(state, path, is_usable_preferences_file,
                                  "Tallora cannot read an unsupported settings version.")) {
      return *kept;
    }
  }

  // Width and height are filled separately: a request with width 800 and no height saves 800 with
  // the stored height. Without a usable stored file, both stay as given.
  if (!preferences.main_window_width || !preferences.main_window_height) {
    if (const auto stored = load_stored_preferences(state)) {
      if (!preferences.main_window_width) preferences.main_window_width = stored->main_window_width;
      if (!preferences.main_window_height) preferences.main_window_height = stored->main_window_height;
    }
  }
  // On this early return, the optional's destructor releases the lock.
  if (auto error = save_stored_preferences(state, preferences)) return CommandResult::failure_message(*error);
  // Released before the event goes out, so listeners do not run while the size saver is held off.
  lock.reset();

  try {
    // The event carries the record as saved, including any window size filled from the stored
    // file.
    events.emit("preferences-changed", compact_json(preferences), std::nullopt);
  } catch (const std::exception&) {
    // The save succeeded; a page that missed the event reads the file on its next load.
  }
  return CommandResult::null();
}

CommandResult save_workspace(const SavedState& state, const nlohmann::json& args) {
  StoredWorkspace workspace;
  try {
    workspace = required_argument(args, "save_workspace", "workspace", decode_stored_workspace);
  } catch (const ArgumentError& error) {
    return CommandResult::failure_message(error.what());
  }
  return save_workspace(state, workspace, if_absent(args) ? SaveWhen::nothing_saved : SaveWhen::always);
}

CommandResult save_workspace(const SavedState& state, const StoredWorkspace& workspace, SaveWhen when) {
  // The workspace is validated and serialized before its path is resolved, and its save takes no
  // lock and sends no event.
  if (auto invalid = workspace.validate()) return CommandResult::failure_message(*invalid);
  std::string bytes;
  try {
    bytes = pretty_json(workspace);
  } catch (const nlohmann::json::exception& error) {
    return CommandResult::failure_message("Tallora could not serialize its workspace: " + json_error_text(error));
  }
  const ResolvedPath path = state.workspace_path();
  if (!path.ok()) return CommandResult::failure_message(path.error);
  if (when == SaveWhen::nothing_saved) {
    if (auto kept = file_in_place(state, path, is_usable_workspace_file,
                                  "Tallora cannot read an unsupported workspace version.")) {
      return *kept;
    }
  }
  if (auto error = write_json_atomically(state.files(), path.path, bytes, "workspace", is_usable_workspace_file)) {
    return CommandResult::failure_message(*error);
  }
  return CommandResult::null();
}

}  // namespace tallora::service

// `settings [show | set KEY VALUE | reset | clear-recent]`: the settings file in plain text, and
// checked changes to it. The file on disk always stays in its enciphered form.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <variant>

#include "app/cli/cli_support.h"
#include "app/cli/commands.h"
#include "platform/file_system.h"
#include "platform/settings_location.h"
#include "storage/app_settings.h"

namespace bw::cli {
namespace {

struct SetOptions {
  std::string key;
  std::string value;
};

std::string KeyList() {
  std::string list;
  for (const SettingField& field : SettingFieldsInWriteOrder()) {
    if (!list.empty()) list += ", ";
    list += field.key;
  }
  return list;
}

void Save(SettingsStore& store, const AppSettingsRecord& record, CliContext& ctx) {
  if (!store.SaveSettings(record)) {
    Fail(ctx, store.SettingsFilePath() + ": the settings file could not be written");
  }
}

// Reads the file before a change. A file that exists but does not decipher to settings (damaged,
// or --settings naming some other file by mistake) is left alone instead of being overwritten.
// A missing file is created with the defaults when `create_missing` is set.
bool LoadForChange(SettingsStore& store, CliContext& ctx, bool create_missing) {
  const std::string& path = store.SettingsFilePath();
  FileSystem& fs = *ctx.fs;
  if (!fs.Stat(path)) {
    if (create_missing && !store.ResetSettings()) {
      Fail(ctx, path + ": the settings file could not be created");
      return false;
    }
    store.LoadSettings();
    return true;
  }
  std::string why;
  const auto stored = ReadWholeFile(fs, path, &why);
  if (!stored) {
    Fail(ctx, path + ": the settings file cannot be read (" + why + ")");
    return false;
  }
  if (!stored->empty() &&
      !SettingsStore::IsSettingsText(SettingsStore::DecipherSettingsText(*stored))) {
    Fail(ctx, path +
                  ": does not hold settings (damaged, or not a settings file); it was left as it "
                  "is. Remove it to start again from the defaults.");
    return false;
  }
  store.LoadSettingsFromText(*stored);
  return true;
}

void RunShow(CliContext& ctx) {
  const std::string path = SettingsPath(ctx);
  FileSystem& fs = *ctx.fs;
  const auto st = fs.Stat(path);
  if (!st || st->kind == EntryKind::Folder) {
    Fail(ctx, path + ": no settings file there");
    return;
  }
  const std::string plain = SettingsStore::DecipherSettingsText(clsApi(fs).ApiReadFile(path));
  *ctx.out << plain;
  // The stored text has no line break after its last line; the terminal's prompt needs one.
  if (!plain.empty() && plain.back() != '\n') *ctx.out << '\n';
}

// Checks a value typed on the command line and turns it into what the record holds. The file's
// reader would accept more ("-1", "True", "2.5"), but a value typed here should mean one thing.
struct ValueParser {
  const std::string& key;
  const std::string& text;
  AppSettingsRecord& record;
  std::string& error;

  void operator()(bool AppSettingsRecord::*member) const {
    if (text == "1" || text == "0") {
      record.*member = text == "1";
    } else {
      error = key + " takes 1 (on) or 0 (off), not \"" + text + "\"";
    }
  }
  void operator()(int32_t AppSettingsRecord::*member) const {
    const bool digits_only =
        !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const size_t significant = digits_only ? text.find_first_not_of('0') : std::string::npos;
    if (!digits_only || significant == std::string::npos) {
      error = key + " takes a whole number of 1 or more, not \"" + text + "\"";
      return;
    }
    const std::string number = text.substr(significant);
    // Ten digits always fit in 64 bits; more never fit in 32.
    const long long value = number.size() > 10 ? INT64_MAX : std::stoll(number);
    if (value > INT32_MAX) {
      error = key + " takes a whole number up to " + std::to_string(INT32_MAX) + ", not \"" + text +
              "\"";
      return;
    }
    record.*member = static_cast<int32_t>(value);
  }
  void operator()(std::string AppSettingsRecord::*member) const {
    // A line break or "<" can cut the element short or start a tag, so the file would read back
    // with other settings lost.
    if (text.find_first_of("\r\n<") != std::string::npos) {
      error = key + " cannot hold line breaks or \"<\"";
      return;
    }
    record.*member = text;
  }
};

void RunSet(const SetOptions& opt, CliContext& ctx) {
  const SettingField* field = FindSettingField(opt.key);
  if (!field) {
    Fail(ctx, "unknown settings key \"" + opt.key + "\"; the keys are " + KeyList());
    return;
  }
  // Checked before the file is touched, so a refused value never creates one.
  AppSettingsRecord parsed;
  std::string error;
  std::visit(ValueParser{std::string(field->key), opt.value, parsed, error}, field->member);
  if (!error.empty()) {
    Fail(ctx, error);
    return;
  }
  SettingsStore store(SettingsPath(ctx), *ctx.fs);
  if (!LoadForChange(store, ctx, true)) return;
  AppSettingsRecord record = store.AppSettings();
  std::visit([&record, &parsed](auto member) { record.*member = parsed.*member; }, field->member);
  Save(store, record, ctx);
}

void RunReset(CliContext& ctx) {
  SettingsStore store(SettingsPath(ctx), *ctx.fs);
  // The recent list survives a reset, so it has to be read first.
  if (!LoadForChange(store, ctx, false)) return;
  if (!store.ResetSettings()) {
    Fail(ctx, store.SettingsFilePath() + ": the settings file could not be written");
  }
}

void RunClearRecent(CliContext& ctx) {
  SettingsStore store(SettingsPath(ctx), *ctx.fs);
  if (!LoadForChange(store, ctx, true)) return;
  store.RecentFiles().Clear();
  Save(store, store.AppSettings(), ctx);
}

}  // namespace

void AddSettingsCommand(CLI::App& app, CliContext& ctx) {
  CLI::App* settings = app.add_subcommand(
      "settings", "Show or change the settings file (plain text shown; the file stays enciphered)");
  settings->require_subcommand(0, 1);

  settings->add_subcommand("show", "Print the settings file in plain text (the default)")
      ->callback([&ctx] { RunShow(ctx); });

  auto set_opt = std::make_shared<SetOptions>();
  CLI::App* set = settings->add_subcommand(
      "set", "Change one setting: flags take 1 or 0, TIMEINTERVAL and SUMTIMEOUT a whole number");
  set->add_option("KEY", set_opt->key, "Settings key, e.g. TIMEINTERVAL (any letter case)")
      ->required();
  set->add_option("VALUE", set_opt->value, "New value")->required();
  set->callback([set_opt, &ctx] { RunSet(*set_opt, ctx); });

  settings->add_subcommand("reset", "Put every setting back to its default; keeps recent files")
      ->callback([&ctx] { RunReset(ctx); });
  settings->add_subcommand("clear-recent", "Empty the recent project files list")->callback([&ctx] {
    RunClearRecent(ctx);
  });

  settings->callback([settings, &ctx] {
    if (settings->get_subcommands().empty()) RunShow(ctx);
  });
}

}  // namespace bw::cli

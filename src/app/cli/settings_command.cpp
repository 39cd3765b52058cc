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

// False, with the reason reported, when the file just loaded cannot be read or does not hold
// settings (damaged, or --settings naming some other file by mistake): it is then left alone
// instead of being overwritten; only `reset` replaces a damaged one.
bool UsableFile(const SettingsStore& store, CliContext& ctx) {
  const std::string problem = SettingsFileProblem(store);
  if (problem.empty()) return true;
  Fail(ctx, problem +
                "; it was left as it is (`brindlewick-cli settings reset` replaces it with "
                "the defaults)");
  return false;
}

// Reads the file before a change; a missing file reads as the defaults.
bool LoadForChange(SettingsStore& store, CliContext& ctx) {
  store.LoadSettings();
  return UsableFile(store, ctx);
}

void RunShow(CliContext& ctx) {
  SettingsStore store(SettingsPath(ctx), *ctx.fs);
  store.LoadSettings();
  if (store.FileState() == SettingsFileState::Missing) {
    Fail(ctx, store.SettingsFilePath() + ": no settings file there");
    return;
  }
  if (!UsableFile(store, ctx)) return;
  // The text as stored, not the record: keys the file lacks are shown lacking.
  const std::string plain =
      SettingsStore::DecipherSettingsText(clsApi(*ctx.fs).ApiReadFile(store.SettingsFilePath()));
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
    const int32_t largest = LargestSettingValue(key);
    if (value > largest) {
      error =
          key + " takes a whole number up to " + std::to_string(largest) + ", not \"" + text + "\"";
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
  if (!LoadForChange(store, ctx)) return;
  AppSettingsRecord record = store.AppSettings();
  std::visit([&record, &parsed](auto member) { record.*member = parsed.*member; }, field->member);
  Save(store, record, ctx);
}

// The one command that replaces a damaged settings file: the user asks for the defaults.
void RunReset(CliContext& ctx) {
  SettingsStore store(SettingsPath(ctx), *ctx.fs);
  // The recent list survives a reset, so it has to be read first; one that cannot be read is
  // not replaced.
  store.LoadSettings();
  const std::string problem = SettingsFileProblem(store);
  const bool damaged = store.FileState() == SettingsFileState::Damaged;
  if (!damaged && !UsableFile(store, ctx)) return;
  if (!store.ResetSettings()) {
    Fail(ctx, store.SettingsFilePath() + ": the settings file could not be written");
    return;
  }
  if (damaged) *ctx.err << "brindlewick-cli: " << problem << "; replaced with the defaults\n";
}

void RunClearRecent(CliContext& ctx) {
  SettingsStore store(SettingsPath(ctx), *ctx.fs);
  if (!LoadForChange(store, ctx)) return;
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

// The manual page and the bash completion are written by hand; these tests hold them to the
// commands and options the program's own --help lists, so neither can drift from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using Words = std::set<std::string>;

// One command as --help describes it: "" is the program itself, "settings set" a nested one.
struct HelpCommand {
  Words options;                             // long options, --help among them
  Words subcommands;                         // the names one level down
  std::map<std::string, Words> value_words;  // an option's values, where it takes a fixed set
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Reads CLI11's help: "Options:" lines begin with the option's names ("-h,--help",
// "--view TEXT:{all,new}"), "Subcommands:" lines with the command's name.
HelpCommand ParseHelp(const std::string& help) {
  HelpCommand command;
  std::string section;
  for (const std::string& line : Split(help, '\n')) {
    if (!line.empty() && line[0] != ' ' && line.back() == ':') {
      section = line;
      continue;
    }
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    const std::vector<std::string> fields = Split(line.substr(2), ' ');
    if (section == "Subcommands:") {
      command.subcommands.insert(fields[0]);
    } else if (section == "Options:") {
      for (const std::string& name : Split(fields[0], ',')) {
        if (name.rfind("--", 0) != 0) continue;
        command.options.insert(name);
        static const std::regex kChoices(R"(:\{([^}]*)\})");
        std::smatch choices;
        if (fields.size() > 1 && std::regex_search(fields[1], choices, kChoices)) {
          for (const std::string& word : Split(choices[1], ','))
            command.value_words[name].insert(word);
        }
      }
    }
  }
  return command;
}

// Every command of the program, keyed by its words ("", "check", "settings set").
std::map<std::string, HelpCommand> CommandsFromHelp() {
  std::map<std::string, HelpCommand> commands;
  std::vector<std::string> pending = {""};
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    std::vector<std::string> args;
    for (const std::string& word : Split(path, ' ')) args.push_back(word);
    args.push_back("--help");
    const test::CliResult help = test::RunCli(args);
    EXPECT_EQ(help.exit_code, 0) << path << ": " << help.err;
    commands[path] = ParseHelp(help.out);
    for (const std::string& sub : commands[path].subcommands) {
      pending.push_back(path.empty() ? sub : path + " " + sub);
    }
  }
  return commands;
}

// The manual page's options by command: the tags (.TP) under OPTIONS belong to the program, those
// under a command's .SS heading ("check PROJECT [OPTIONS]") to that command.
std::map<std::string, Words> CommandsFromManualPage(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::map<std::string, Words> commands;
  static const std::regex kCommandWords(R"(^([a-z][a-z-]*)( [a-z][a-z-]*)*)");
  static const std::regex kOption(R"(--[a-z0-9][a-z0-9-]*)");
  std::string line, current;
  bool in_commands = false, listing = false, tag_next = false;
  while (std::getline(in, line)) {
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    if (line.rfind(".SH ", 0) == 0) {
      in_commands = line == ".SH COMMANDS";
      listing = line == ".SH OPTIONS";
      current.clear();
      if (listing) commands[current];
      continue;
    }
    if (in_commands && line.rfind(".SS ", 0) == 0) {
      std::string title = line.substr(4);
      title.erase(std::remove(title.begin(), title.end(), '"'), title.end());
      std::smatch words;
      EXPECT_TRUE(std::regex_search(title, words, kCommandWords)) << line;
      // The leading lower-case words name the command; capitals and brackets are its arguments.
      current = words[0];
      commands[current];
      listing = true;
      continue;
    }
    if (!listing) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (tag_next) {
      std::smatch option;
      if (std::regex_search(line, option, kOption)) commands[current].insert(option[0]);
      tag_next = false;
    }
  }
  return commands;
}

TEST(CliHelpTexts, TheManualPageListsEveryCommandWithTheOptionsItTakes) {
  const std::map<std::string, HelpCommand> help = CommandsFromHelp();
  ASSERT_TRUE(help.count("settings set")) << "the help no longer reaches the nested commands";
  std::map<std::string, Words> expected;
  for (const auto& [path, command] : help) {
    Words options = command.options;
    // Every command takes --help; the page says so once, under OPTIONS.
    if (!path.empty()) options.erase("--help");
    expected[path] = options;
  }
  EXPECT_EQ(CommandsFromManualPage(BW_SOURCE_DATA_DIR "/man/brindlewick-cli.1.in"), expected);
}

// What the completion offers for the words typed so far; the last word is the one completed.
// Runs in `folder`, so file names complete from there.
std::map<std::vector<std::string>, Words> Completions(
    const std::vector<std::vector<std::string>>& queries, const std::string& folder) {
  std::string script = "cd '" + folder + "' || exit 1\n" +
                       "source '" BW_SOURCE_DATA_DIR "/brindlewick-cli.bash' || exit 1\n" +
                       "query() { COMP_WORDS=(brindlewick-cli \"$@\"); COMP_CWORD=$#;"
                       " COMPREPLY=(); _brindlewick_cli; printf '%s\\n' \"${COMPREPLY[@]}\";"
                       " echo '<end>'; }\n";
  for (const auto& words : queries) {
    script += "query";
    for (const std::string& word : words) script += " '" + word + "'";
    script += '\n';
  }
  test::TempTree io({{"complete.sh", script}});
  std::string output;
  if (FILE* bash = popen(("bash '" + io.Path("complete.sh") + "'").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, bash)) > 0) output.append(buffer, n);
    EXPECT_EQ(pclose(bash), 0);
  }
  std::map<std::vector<std::string>, Words> answers;
  size_t next = 0;
  for (const std::string& line : Split(output, '\n')) {
    if (next == queries.size()) break;
    if (line == "<end>") {
      answers[queries[next++]];  // a query with no answer still has an entry
    } else if (!line.empty()) {
      answers[queries[next]].insert(line);
    }
  }
  EXPECT_EQ(next, queries.size()) << output;
  return answers;
}

std::vector<std::string> WordsOf(const std::string& path) {
  return path.empty() ? std::vector<std::string>{} : Split(path, ' ');
}

TEST(CliHelpTexts, TheCompletionOffersEveryCommandOptionAndValueTheProgramTakes) {
  const std::map<std::string, HelpCommand> help = CommandsFromHelp();
  test::TempTree t({{"photos.ssp", ""}, {"notes.txt", ""}, {"music/old.ssp", ""}});
  std::vector<std::vector<std::string>> queries;
  std::map<std::vector<std::string>, Words> expected;
  for (const auto& [path, command] : help) {
    std::vector<std::string> words = WordsOf(path);
    words.push_back("--");
    queries.push_back(words);
    expected[words] = command.options;
    if (!command.subcommands.empty()) {
      words.back() = "";
      queries.push_back(words);
      expected[words] = command.subcommands;
    }
    for (const auto& [option, values] : command.value_words) {
      words = WordsOf(path);
      words.insert(words.end(), {option, ""});
      queries.push_back(words);
      expected[words] = values;
    }
  }
  // Where a command takes a project: project files and the folders on the way to them.
  const struct {
    std::vector<std::string> words;
    Words offered;
  } files[] = {
      {{"check", ""}, {"photos.ssp", "music"}},
      {{"--settings", "s.ini", "watch", "--sync", "mu"}, {"music"}},
      {{"check", "photos.ssp", ""}, {}},
      {{"new", "p.ssp", "--folder", ""}, {"music"}},
      {{"crc", ""}, {"photos.ssp", "notes.txt", "music"}},
  };
  for (const auto& c : files) {
    queries.push_back(c.words);
    expected[c.words] = c.offered;
  }
  EXPECT_EQ(Completions(queries, t.root()), expected);
}

}  // namespace
}  // namespace bw

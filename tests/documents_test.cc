// The manual pages and the guides against the programs' tables of failures (each steps.h, with
// app::kStartSteps and frame::kEndSteps): every location and status that a document names is one
// that the programs can give on its host, glyphtangle(7) lists every location with what the table
// says of it and every message, and each program's EXIT STATUS and --help list exactly its
// statuses. A page is read in both of its forms, the Linux one and the Windows one.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "app/steps.h"
#include "frame/error_number.h"
#include "frame/steps.h"
#include "host/real_host.h"

namespace {

using host::HostFamily;

constexpr HostFamily kFamilies[] = {HostFamily::kPosix, HostFamily::kWindows};

const char* family_name(HostFamily family) {
  return family == HostFamily::kPosix ? "Linux" : "Windows";
}

std::string source_file(const std::string& path) {
  std::ifstream in(std::string(GT_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A manual page's lines in one host's form: the blocks of ".if \nW \{\" ... ".\}" belong to
// Windows, those of ".if !\nW \{\" to Linux, and so do the one-line ".if \nW" and ".if !\nW".
std::vector<std::string> page_form(const std::string& page, HostFamily family) {
  const std::string windows_block = ".if \\nW \\{\\";
  const std::string posix_block = ".if !\\nW \\{\\";
  const std::string windows_line = ".if \\nW ";
  const std::string posix_line = ".if !\\nW ";
  std::vector<std::string> lines;
  std::vector<bool> kept = {true};
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line == windows_block || line == posix_block) {
      const bool ours = (line == windows_block) == (family == HostFamily::kWindows);
      kept.push_back(kept.back() && ours);
    } else if (line == ".\\}") {
      kept.pop_back();
    } else if (!kept.back()) {
      continue;
    } else if (line.starts_with(windows_line)) {
      if (family == HostFamily::kWindows) lines.push_back(line.substr(windows_line.size()));
    } else if (line.starts_with(posix_line)) {
      if (family == HostFamily::kPosix) lines.push_back(line.substr(posix_line.size()));
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

// The text of a roff line as it reads: a font macro's argument, the escapes that stand for
// characters, without font changes.
std::string plain(std::string line) {
  for (const char* macro : {".B ", ".I ", ".BR ", ".BI ", ".IR ", ".RB ", ".IB "}) {
    if (line.starts_with(macro)) line.erase(0, std::string(macro).size());
  }
  static const std::pair<const char*, const char*> kEscapes[] = {
      {"\\-", "-"}, {"\\(lq", "\""}, {"\\(rq", "\""}, {"\\(dq", "\""}, {"\\(aq", "'"}, {"\\fB", ""},
      {"\\fI", ""}, {"\\fR", ""},    {"\\fP", ""},    {"\\&", ""},     {"\\e", "\\"}};
  for (const auto& [escape, text] : kEscapes) {
    for (std::size_t at = line.find(escape); at != std::string::npos;
         at = line.find(escape, at + std::string(text).size())) {
      line.replace(at, std::string(escape).size(), text);
    }
  }
  return line;
}

// The lines of a page's section, from its .SH to the next.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> found;
  bool in = false;
  for (const std::string& line : lines) {
    if (line.starts_with(".SH ")) {
      std::string title = line.substr(4);
      if (title.size() > 1 && title.front() == '"') title = title.substr(1, title.size() - 2);
      in = title == name;
    } else if (in) {
      found.push_back(line);
    }
  }
  return found;
}

struct Document {
  const char* path;
  bool manual_page;
  HostFamily family;  // of a guide; a manual page is read in both forms
};

const Document kDocuments[] = {
    {"man/gtbull.1", true, HostFamily::kPosix},
    {"man/maint.1", true, HostFamily::kPosix},
    {"man/gtinit.1", true, HostFamily::kPosix},
    {"man/glyphtangle.5", true, HostFamily::kPosix},
    {"man/glyphtangle.7", true, HostFamily::kPosix},
    {"README.md", false, HostFamily::kPosix},
    {"docs/operators.md", false, HostFamily::kPosix},
    {"docs/windows.md", false, HostFamily::kWindows},
    {"packaging/windows/README.txt", false, HostFamily::kWindows},
};

// Each document's text in each form it has, as plain text.
struct Form {
  std::string what;
  HostFamily family;
  std::vector<std::string> lines;
};

std::vector<Form> document_forms() {
  std::vector<Form> forms;
  for (const Document& document : kDocuments) {
    const std::string text = source_file(document.path);
    for (const HostFamily family : kFamilies) {
      if (!document.manual_page && family != document.family) continue;
      Form form{std::string(document.path) + " (" + family_name(family) + ")", family, {}};
      if (document.manual_page) {
        for (const std::string& line : page_form(text, family)) form.lines.push_back(plain(line));
      } else {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) form.lines.push_back(line);
      }
      forms.push_back(std::move(form));
    }
  }
  return forms;
}

const app::ProgramInfo* const kPrograms[] = {&app::gtbull(), &app::maint(), &app::gtinit()};

const char* const kPages[] = {"man/gtbull.1", "man/maint.1", "man/gtinit.1"};

std::string location_text(const frame::StepRow& row) {
  char text[10];
  if (row.numbered) {
    std::snprintf(text, sizeof text, "%04X:NNNN", row.location.area);
  } else {
    std::snprintf(text, sizeof text, "%04X:%04X", row.location.area, row.location.position);
  }
  return text;
}

// Every location that a run of any program can give on `family`, in the order of the tables.
std::vector<frame::StepRow> every_step(HostFamily family) {
  std::vector<frame::StepRow> rows;
  const auto add = [&](std::span<const frame::StepRow> table) {
    for (const frame::StepRow& row : table) {
      if (frame::holds_on(row.hosts, family)) rows.push_back(row);
    }
  };
  add(app::kStartSteps);
  for (const app::ProgramInfo* program : kPrograms) add(program->steps);
  add(frame::kEndSteps);
  return rows;
}

std::set<int> statuses_of(const app::ProgramInfo& program, HostFamily family) {
  std::set<int> numbers;
  for (const frame::StatusRow& status : program.statuses) {
    if (frame::holds_on(status.hosts, family)) numbers.insert(static_cast<int>(status.number));
  }
  return numbers;
}

std::set<int> every_status(HostFamily family) {
  std::set<int> numbers;
  for (const app::ProgramInfo* program : kPrograms) numbers.merge(statuses_of(*program, family));
  return numbers;
}

bool gives(const std::vector<frame::StepRow>& rows, const std::string& location) {
  for (const frame::StepRow& row : rows) {
    const std::string text = location_text(row);
    if (row.numbered ? location.substr(0, 5) == text.substr(0, 5) : location == text) return true;
  }
  return false;
}

// The numbers that the tags of a list give (".B 52"), each with the text of the line after it.
std::vector<std::pair<int, std::string>> numbered_tags(const std::vector<std::string>& lines) {
  static const std::regex kNumber("[0-9]+");
  std::vector<std::pair<int, std::string>> tags;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string tag = lines[i].starts_with(".") ? "" : lines[i];
    if (i > 0 && (lines[i - 1] == ".TP" || lines[i - 1].starts_with(".TP ")) &&
        std::regex_match(tag, kNumber)) {
      tags.emplace_back(std::stoi(tag), lines[i + 1]);
    }
  }
  return tags;
}

TEST(Documents, NameOnlyLocationsThatTheProgramsGive) {
  static const std::regex kLocation("\\b[0-9A-F]{4}:(?:[0-9A-F]{4}|NNNN)\\b");
  for (const Form& form : document_forms()) {
    const std::vector<frame::StepRow> rows = every_step(form.family);
    for (const std::string& line : form.lines) {
      for (std::sregex_iterator match(line.begin(), line.end(), kLocation), end; match != end;
           ++match) {
        EXPECT_TRUE(gives(rows, match->str())) << form.what << " names " << match->str();
      }
    }
  }
}

// "Disk full" (61), as the guides and pages put a message beside its number.
TEST(Documents, PutEachMessageBesideItsOwnNumberAndOnlyOneARunCanGive) {
  static const std::regex kMessage("\"([A-Z][A-Za-z/ -]+)\" \\(([0-9]+)\\)");
  for (const Form& form : document_forms()) {
    const std::set<int> statuses = every_status(form.family);
    for (const std::string& line : form.lines) {
      for (std::sregex_iterator match(line.begin(), line.end(), kMessage), end; match != end;
           ++match) {
        const int number = std::stoi((*match)[2]);
        SCOPED_TRACE(form.what + ": " + match->str());
        EXPECT_EQ((*match)[1].str(), frame::error_message(static_cast<frame::ErrorNumber>(number)));
        EXPECT_EQ(statuses.count(number), 1u);
      }
    }
  }
}

TEST(Documents, TheBehaviourPageListsEveryLocationWithWhatItMeans) {
  const std::string page = source_file("man/glyphtangle.7");
  for (const HostFamily family : kFamilies) {
    SCOPED_TRACE(family_name(family));
    std::vector<std::string> lines;
    for (const std::string& line : section(page_form(page, family), "LOCATIONS")) {
      lines.push_back(plain(line));
    }
    for (const frame::StepRow& row : every_step(family)) {
      const std::string location = location_text(row);
      std::size_t at = 0;
      while (at < lines.size() && lines[at] != location) ++at;
      ASSERT_LT(at + 1, lines.size()) << location << " is not listed";
      EXPECT_EQ(lines[at + 1], row.doing) << location;
    }
  }
}

TEST(Documents, EachProgramsExitStatusListsItsStatusesWithTheirMessages) {
  for (std::size_t p = 0; p < std::size(kPrograms); ++p) {
    const std::string page = source_file(kPages[p]);
    for (const HostFamily family : kFamilies) {
      SCOPED_TRACE(std::string(kPages[p]) + " (" + family_name(family) + ")");
      std::vector<std::string> lines;
      for (const std::string& line : section(page_form(page, family), "EXIT STATUS")) {
        lines.push_back(plain(line));
      }
      std::set<int> expected = statuses_of(*kPrograms[p], family);
      expected.insert({app::kAnswered, app::kAnswerNotWritten, app::kRefusedCommandLine});
      std::set<int> listed;
      for (const auto& [number, text] : numbered_tags(lines)) {
        listed.insert(number);
        if (number > app::kRefusedCommandLine) {
          EXPECT_TRUE(
              text.starts_with(frame::error_message(static_cast<frame::ErrorNumber>(number))))
              << number << ": " << text;
        }
      }
      EXPECT_EQ(listed, expected);
    }
  }
}

TEST(Documents, TheBehaviourPageTellsEveryMessage) {
  const std::string page = source_file("man/glyphtangle.7");
  for (const HostFamily family : kFamilies) {
    SCOPED_TRACE(family_name(family));
    std::vector<std::string> lines;
    for (const std::string& line : section(page_form(page, family), "MESSAGES")) {
      lines.push_back(plain(line));
    }
    std::set<int> listed;
    for (const auto& [number, text] : numbered_tags(lines)) {
      listed.insert(number);
      EXPECT_TRUE(text.starts_with(frame::error_message(static_cast<frame::ErrorNumber>(number))))
          << number << ": " << text;
    }
    EXPECT_EQ(listed, every_status(family));
  }
}

// The help text is made from the table: what a layout could lose, each status of this host's,
// and none of another host's alone.
TEST(Documents, HelpListsTheStatusesOfItsHost) {
  for (const app::ProgramInfo* program : kPrograms) {
    SCOPED_TRACE(program->name);
    for (const frame::StatusRow& status : program->statuses) {
      std::string cell = std::to_string(static_cast<int>(status.number));
      if (cell.size() == 1) cell = " " + cell;
      cell = "  " + cell + " " + std::string(frame::error_message(status.number));
      EXPECT_EQ(program->help().find(cell) != std::string::npos,
                frame::holds_on(status.hosts, host::RealHost::kFamily))
          << cell;
    }
  }
}

}  // namespace

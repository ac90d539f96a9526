/*
 * Builds the ranking as text and hands it to the dry run line by line: first the number of
 * players, then one line for each entry that the bulletins would show.
 */
#include "bulletin/ranking_report.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "bulletin/shown_name.h"
#include "numeric/number_text.h"
#include "scores/code_page_437.h"
#include "scores/players_count.h"
#include "textio/dry_run.h"

namespace bulletin {

void tell_ranking(textio::DryRun& dry_run, const scores::SingleRoster& roster, float shown) {
  const std::uint64_t players = scores::players_count(roster.count);
  std::string head = "rank " + std::to_string(players) + (players == 1 ? " player" : " players");
  head += shown >= 1 ? ", the bulletins showing:" : ", the bulletins showing nobody";
  dry_run.tell(std::move(head));
  // Both bounds count: `shown` may be a fraction or exceed the roster, and the size keeps the
  // index k - 1 inside it. With 2.5 the places 1 and 2 are told.
  for (float k = 1; k <= shown && static_cast<std::size_t>(k) <= roster.entries.size(); ++k) {
    const scores::Entry<float>& entry = roster.entries[static_cast<std::size_t>(k) - 1];
    // One blank fewer from place 10 on, so that 1 and 10 end in the same column.
    std::string line = k < 10 ? "   " : "  ";
    line += std::to_string(static_cast<int>(k));
    line += "  ";
    const std::string name = scores::utf8_from_code_page_437(entry.name);
    line += name;
    // Filled to the bulletins' name column, counted in characters; a longer name, shown whole,
    // keeps a blank before its score.
    std::size_t characters = 0;
    // In UTF-8 a byte of the form 10xxxxxx continues a character and is not counted: "é", the
    // bytes C3 A9, adds 1.
    for (const char byte : name) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    line.append(characters < kNameColumns ? kNameColumns - characters : 1, ' ');
    line += numeric::text_form(entry.score);
    dry_run.tell(std::move(line));
  }
}

}  // namespace bulletin

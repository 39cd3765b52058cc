// The check for a newer version: after the user agrees, the maker's update page opens in the
// browser with this program's version and today's date in the query; the page does the rest.
#pragma once

#include <QDate>
#include <string>

#include "platform/document_opener.h"
#include "platform/prompter.h"

namespace bw {

// The update page's address for a version and a date, e.g. for 2.0.15 on 5 March 2024
// ".../support/update/?app=BRINDLEWICK&major=2&minor=0&revision=15&date=03052024".
std::string UpdateAddress(int major, int minor, int revision, const QDate& date);

// Asks whether to go on (Yes/No, question icon, the application's title); unless the answer is
// No, opens the update page for this build and `today`. True when the page was handed over.
bool CheckForUpdate(Prompter& prompter, DocumentOpener& opener,
                    const QDate& today = QDate::currentDate());

}  // namespace bw

#include "ui/update_check.h"

#include <cstdio>

#include "text/lang_text.h"
#include "ui/maker_pages.h"

namespace bw {

std::string UpdateAddress(int major, int minor, int revision, const QDate& date) {
  // Month, day and year run together: the page reads the date as mmddyyyy.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d%02d%04d", date.month(), date.day(), date.year());
  return std::string(kMakerUpdatePage) + "?app=" + kProductCode +
         "&major=" + std::to_string(major) + "&minor=" + std::to_string(minor) +
         "&revision=" + std::to_string(revision) + "&date=" + stamp;
}

bool CheckForUpdate(Prompter& prompter, DocumentOpener& opener, const QDate& today) {
  // The box's default button cannot be chosen through the Prompter; whatever the box offers,
  // only an explicit No (or closing the box, which answers No) keeps the browser shut.
  const MessageAnswer answer = ShowMessage(prompter, ReplaceAppName(LangText("TXT_CHECKONNET")), {},
                                           MessageButtons::YesNo, MessageIcon::Question);
  if (answer == MessageAnswer::No) return false;
  opener.OpenDocument(UpdateAddress(BW_VERSION_MAJOR, BW_VERSION_MINOR, BW_VERSION_PATCH, today));
  return true;
}

}  // namespace bw

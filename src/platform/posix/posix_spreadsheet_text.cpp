#include "platform/spreadsheet_text.h"

namespace vonkel::platform {

bool SpreadsheetTextStartsWithByteOrderMark() {
  return false;
}

}  // namespace vonkel::platform

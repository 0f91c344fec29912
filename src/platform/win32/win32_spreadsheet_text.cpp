#include "platform/spreadsheet_text.h"

namespace vonkel::platform {

bool SpreadsheetTextStartsWithByteOrderMark() {
  return true;
}

}  // namespace vonkel::platform

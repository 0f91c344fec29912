#pragma once
// The shared documents folder, where the learner register lies.

#include <string>

#include "platform/system_info.h"

namespace vonkel::learner {

// The folder for data shared by all users of the machine, ending with the separator. Reads
// the environment anew on every call and may create the "documents" folder.
std::string GetDocumentsFolder();
// Once set (not empty), the folder the configuration names for the register is the documents
// folder instead, made when missing (one level, as the shared one); empty goes back.
void SetConfiguredDocumentsFolder(std::string folder);
std::string GetDocumentsFolder(const platform::SystemInfo& system);

}  // namespace vonkel::learner

// Values shared by the whole program. The run's values (GLO) and the main window's backup folder are
// made once at start (app/startup_values.h); nothing outside app/ fills them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/secret.h"
#include "runtime/files.h"

namespace vk::tables {
class Table;
}

namespace vk {

struct GlobalValues {
    std::string STARTPATH;          // the folder the program was started in, long form, ends in '\'
    std::string DATAPATH;           // data folder, ends in '\'
    std::string PROGRAMPATH;        // folder of the running executable, ends in '\'
    std::string TEMPPATH;           // temporary folder, long form, ends in '\'
    std::string PREFIX;             // archive-name prefix ("Wayledger")
    std::string INIFILE;            // "VAULTKIT.INI"
    base::SecretText PASSWORD;      // Password parameter (100), wiped when replaced or at the end
    std::vector<FFRecord> DIRLIST;  // the directory list
    int DIARYOPENCOUNT = 0;
    std::int32_t ZIPRESULT = 0;
};
extern GlobalValues GLO;

// Values held by the main window for the whole run.
struct MainWindowValues {
    std::string DESTINATIONFOLDER;  // backup folder (255)
    std::string LASTBACKUP;         // last-backup text (50)
    bool BACKUPDONE = false;
    std::string ARCHIVENAME;  // of the latest backup run (255)
    bool INCLUDEPROGRAM = false;
    bool LASTRUNRESULT = false;
    bool INITIALISED = false;
};
extern MainWindowValues LOC;

// The companion application's DIARY table ("DATA\\Diary.wld\\!DIARY").
tables::Table& DiaryTable();
// Opens DIARY unless the open count says it is open, and counts the open.
void OpenDiary();
// Lowers the open count and closes DIARY when it reaches zero.
void CloseDiary();

}  // namespace vk

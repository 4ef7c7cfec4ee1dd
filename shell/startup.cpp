#include "shell/startup.h"

#include "app/reminder.h"
#include "app/settings.h"

namespace vk {

LastBackupLine LastBackupLineAt(int remindDays, Date today, Time now) {
    const BackupMoment shown = ShownBackup(settings::LastBackupDate(), settings::LastBackupTime(),
                                           settings::VerifiedBackupDate(), settings::VerifiedBackupTime());
    return MakeLastBackupLine(shown.date, shown.time, remindDays, today, now);
}

std::string LastBackupText() {
    // Without a reminder the moment plays no part.
    return LastBackupLineAt(0, 0, 0).text;
}

}  // namespace vk

#pragma once
// The utilities module shared by every window.

#include "util/fncts_dialogs.h"
#include "util/fncts_email.h"
#include "util/fncts_files.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_secret.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"
#include "util/fncts_text.h"
#include "util/fncts_update.h"
#include "util/fncts_windows.h"

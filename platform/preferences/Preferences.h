// The Settings app's preference framework in one include: list controllers and their cells,
// specifiers and specifier files, preference domains, pane bundles and the user defaults.
#pragma once

#include "platform/preferences/NSUserDefaults.h"
#include "platform/preferences/PaneBundle.h"
#include "platform/preferences/PreferenceDomain.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSListItemsController.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/preferences/SpecifierFile.h"

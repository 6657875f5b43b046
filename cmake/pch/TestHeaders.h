// What the test programs add to the windows' headers. Precompiled once per build.
#pragma once

#include "QtWidgetsHeaders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

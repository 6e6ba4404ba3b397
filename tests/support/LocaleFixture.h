#pragma once

#include <gtest/gtest.h>

#include "platform/Locale.h"

namespace kt {

// Every test starts from the C conventions and leaves FormatSettings as it found it.
class CLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = FormatSettings;
        FormatSettings = CFormatSettings();
    }
    void TearDown() override { FormatSettings = m_Saved; }

private:
    TFormatSettings m_Saved;
};

}  // namespace kt

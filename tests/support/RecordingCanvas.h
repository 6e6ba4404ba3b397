#pragma once

#include <string>
#include <vector>

#include "model/text/TextUtils.h"
#include "output/PrintLayout.h"

namespace kt {

// A print canvas that records every text with its job, page and position. A text is
// CharWidth units wide per character.
class TRecordingCanvas : public TPrintCanvas {
public:
    struct TText {
        int Job;   // 1-based
        int Page;  // 1-based, within its job
        int X;
        int Y;
        std::string Text;
        std::string Font;  // "Name/Points" at the time it was drawn

        bool operator==(const TText &) const = default;
    };

    TRecordingCanvas(int Width, int Height) : m_Width(Width), m_Height(Height) {}

    int CharWidth = 20;
    std::vector<TText> Texts;
    int Jobs = 0;          // started
    int FinishedJobs = 0;  // ended by EndDoc
    std::vector<int> PagesPerJob;

    int PageWidth() const override { return m_Width; }
    int PageHeight() const override { return m_Height; }
    void BeginDoc() override
    {
        ++Jobs;
        PagesPerJob.push_back(1);
        m_Font.clear();
    }
    void NewPage() override { ++PagesPerJob.back(); }
    void EndDoc() override { ++FinishedJobs; }
    void AbortDoc() override {}
    void SetFont(const std::string &Name, int Points) override { m_Font = Name + "/" + std::to_string(Points); }
    int TextWidth(const std::string &Text) override { return CharWidth * static_cast<int>(Utf8Length(Text)); }
    void TextOut(int X, int Y, const std::string &Text) override
    {
        Texts.push_back({Jobs, PagesPerJob.empty() ? 0 : PagesPerJob.back(), X, Y, Text, m_Font});
    }

    // The texts of one page of one job, in drawing order.
    std::vector<TText> Page(int Job, int PageNo) const
    {
        std::vector<TText> out;
        for (const TText &t : Texts)
            if (t.Job == Job && t.Page == PageNo)
                out.push_back(t);
        return out;
    }

private:
    int m_Width;
    int m_Height;
    std::string m_Font;
};

}  // namespace kt

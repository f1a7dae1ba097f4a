#pragma once
// The tally of a scripted session's steps (the rest-after-use benchmark's
// use of the client): each step is of a kind (what it does in the script)
// and lands or misses. Steps that build on each other form a chain
// (StepTally::Chain, a scope): after a miss the chain's later steps are not
// tried, and each counts as missed; a miss within an inner chain skips to
// that chain's end only, so it costs its own chain, not the round.
//
// A step with no kind only puts the screen back after a miss of a chain
// (a sheet left open closed): it counts only as such a step, never among
// the script's steps, so it neither lifts the landed ones nor needs to land.
//
//     {
//         StepTally::Chain sheet(tally);
//         ... steps ...
//         if (sheet.missed()) ... a step of no kind closes the sheet
//     }
#include <map>
#include <string>
#include <vector>

namespace display {

class StepTally {
public:
    // A scope of steps that build on each other.
    class Chain {
    public:
        explicit Chain(StepTally& tally) : m_tally(tally), m_outerSkipping(tally.m_skipping)
        {
            m_tally.m_open.push_back(this);
        }
        ~Chain()
        {
            m_tally.m_open.pop_back();
            m_tally.m_skipping = m_outerSkipping;
        }
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;

        // Whether a step within it (its inner chains' too) missed: its later steps were skipped.
        bool missed() const { return m_missed; }

    private:
        friend class StepTally;
        StepTally& m_tally;
        const bool m_outerSkipping;
        bool m_missed = false;
    };

    // The outcomes of the steps that put the screen back.
    struct Cleanups {
        int landed = 0;
        int missed = 0;
        int skipped = 0;
    };

    // Whether the step is to be skipped after a miss of its chain; a
    // skipped step of the script counts as missed.
    bool skip(const char* kind)
    {
        if (!m_skipping)
            return false;
        if (!kind) {
            ++m_cleanups.skipped;
            return true;
        }
        ++m_missed;
        ++m_skipped;
        m_landedByKind[kind] += 0;
        return true;
    }
    // A tried step's outcome. A miss skips the rest of the innermost chain
    // it is in, and marks the chains it is in as missed.
    void count(const char* kind, bool landed)
    {
        if (!kind)
            ++(landed ? m_cleanups.landed : m_cleanups.missed);
        else {
            ++(landed ? m_landed : m_missed);
            m_landedByKind[kind] += landed ? 1 : 0;
        }
        if (landed)
            return;
        for (Chain* chain : m_open)
            chain->m_missed = true;
        m_skipping = !m_open.empty();
    }

    // Whether the step in hand is skipped (its chain missed).
    bool skipping() const { return m_skipping; }
    // Steps of the script that landed, and that missed (those skipped after a miss among them).
    int landed() const { return m_landed; }
    int missed() const { return m_missed; }
    int skipped() const { return m_skipped; }
    const Cleanups& cleanups() const { return m_cleanups; }
    // The kinds of step the session met that never landed.
    std::vector<std::string> kindsNeverLanded() const
    {
        std::vector<std::string> kinds;
        for (const auto& [kind, landed] : m_landedByKind)
            if (landed == 0)
                kinds.push_back(kind);
        return kinds;
    }

private:
    int m_landed = 0;
    int m_missed = 0;
    int m_skipped = 0;
    Cleanups m_cleanups;
    // The chains the step in hand is within, outermost first, and whether
    // a miss of one of them skips it.
    std::vector<Chain*> m_open;
    bool m_skipping = false;
    // Every kind of step met, with the times it landed.
    std::map<std::string, int> m_landedByKind;
};

} // namespace display

// The cash settlement: the current book's amusement and tournament credits
// turned into money at the value of one credit, each split at the
// operator's percentage, less the operator fees that are charged; and the
// fees screen, where the charged fees are chosen and their amounts entered.
// Changes only the two percentages, the fee switches and the fee amounts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "MenuSystem.h"

constexpr int FEE_COUNT_BOOKS = 11;
constexpr int CONTENT_FEE = 1;

// An amount in the machine's money format with two decimals ("$25.00"); a
// currency format that is not a single "%d" format is replaced by the
// dollar form. negative puts a "-" before the whole text.
void MoneyText(char* out, size_t size, float amount, bool negative = false);

// The settlement's figures from the settings image and the tournament
// record as they stand.
struct Settlement {
    float amusementRevenue, amusementShare, amusementRest;
    float tournamentRevenue, tournamentShare, tournamentRest;
    float fees;
    float toLocation; // revenue less the operator's part
    float toOperator; // the operator's part: both remainders and the fees
};
Settlement ComputeSettlement();
// A stored percentage as the settlement uses it: 0..100.
int ClampedPercent(uint32_t stored);

class BSM_CashSettlement : public MenuSystem {
public:
    BSM_CashSettlement(KorbaGlobals* globals, MenuSystem* parent);
    ~BSM_CashSettlement() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

class BSM_CS_Main : public MenuSystem {
public:
    BSM_CS_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~BSM_CS_Main() override;

protected:
    void Open() override;

private:
    void UpdateCashSettlement();
    void ChangeOpPercent(int spinner, uint32_t& field);
};

class BSM_CS_Fees : public MenuSystem {
public:
    BSM_CS_Fees(KorbaGlobals* globals, MenuSystem* parent);
    ~BSM_CS_Fees() override;

    int GetOperatorFeeIndex(int row) const;
    int Page() const { return mPage; }

protected:
    void Open() override;
    // Runs the modal choice of the charged fees.
    virtual void SelectFees();
    // Asks for an amount.
    virtual double AskAmount();

private:
    void BuildFeeIndexTable();
    void UpdateOperatorFees();
    void UpdateOperatorTotalFee();
    void ChangeOperatorFeeValue(int row);
    bool IsPageEmpty(int page) const;
    void StepPage(int step);

    int32_t mFees[FEE_COUNT_BOOKS];
    int mPage = 0;
};

class BSM_CS_SelectFees : public MenuSystem {
public:
    explicit BSM_CS_SelectFees(KorbaGlobals* globals);
    ~BSM_CS_SelectFees() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

protected:
    void Open() override;

private:
    void BuildFeeIndexTable();
    void UpdateSelectableFees();
    void ToggleFee(int row);
    void TurnPage();

    ModalScope mModal;
    int32_t mFees[FEE_COUNT_BOOKS];
    int mPage = 0;
    bool mLoaded = false;
};

/*
 * Declares the Qt Test slots that check a JSON value type: decoding, typed access, equality,
 * encoding, refused input, deep nesting and object edits. Qt Test finds the slots through the
 * meta-object and runs them in the order declared here. A slot ending in _data is called first, to
 * fill the rows for the test of the same name.
 */
#pragma once

#include <QObject>

class JSONValueTests : public QObject {
    Q_OBJECT

private slots:
    void decodesKindsInOrder_data();
    void decodesKindsInOrder();
    void keepsNullMembersAndMixedArrays();
    void accessorsOfWrongKindAreAbsent();
    void equality_data();
    void equality();
    void nanEqualsNothing();
    void encodesCompactly_data();
    void encodesCompactly();
    void roundTripsThroughEncoding();
    void refusesNonFiniteNumbers();
    void refusesInvalidJSON_data();
    void refusesInvalidJSON();
    void integersOfAnySizeAreNumbers_data();
    void integersOfAnySizeAreNumbers();
    void parserFaultsAreWordedInChinese_data();
    void parserFaultsAreWordedInChinese();
    void deepValuesNeverRecurse();
    void freeingLetsGoOfEveryNestedValue_data();
    void freeingLetsGoOfEveryNestedValue();
    void strictDecoding_data();
    void strictDecoding();
    void decodedValuesAndErrorText();
    void lossyListSkipsBadElementsButNotABadList();
    void objectEditsKeepKeysSortedAndCopiesApart_data();
    void objectEditsKeepKeysSortedAndCopiesApart();
    void manyDistinctKeysAndTextsKeepTheirValues();
    void textsKeepTheirCharactersWhateverTheirStorage_data();
    void textsKeepTheirCharactersWhateverTheirStorage();
};

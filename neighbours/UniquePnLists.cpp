/*
 * Builds the shared neighbour lists on the first call; later calls return the same object.
 */
#include "UniquePnLists.h"

CNeighbourLists& NeighbourLists()
{
    static CNeighbourLists lists;
    return lists;
}

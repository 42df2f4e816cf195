// hmsutils.cpp -- (to be written)

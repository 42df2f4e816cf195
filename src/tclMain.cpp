// tclMain.cpp -- (to be written)

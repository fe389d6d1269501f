begin
  // kolvexfmt off
x   :=   1;    CALL ( a , b ) ;
   if    a then b;
// kolvexfmt on
  y   :=   2;
  { kolvexfmt off }
  Z:=3;
{ kolvexfmt on }
end.

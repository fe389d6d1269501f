program Sections;
uses SysUtils, Classes;
label 10, 20;
const A = 1; B = 'x';
resourcestring SHello = 'hello';
type TX = Integer; TY = type string;
var v: Integer; w: string;
threadvar t: Integer;
begin
10: v := A;
end.

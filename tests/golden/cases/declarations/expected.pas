unit Shapes;
interface
uses
   Crt, Dos;
type
   TPoint = record
      X, Y: Integer;
   end;
procedure Move(var P: TPoint; const D: Integer); forward;
function Area: Real; far;
implementation
var
   Count: Integer;
procedure Move(var P: TPoint; const D: Integer);
begin
   P.X := P.X + D
end;
end.

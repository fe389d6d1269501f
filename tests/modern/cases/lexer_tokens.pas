program Tokens;
const
A = $FF; B = %101; C = &17; D = 1.5e-3; E = 2E10; R = 1..5;
S = 'it''s'#13#$0A'x'; T = '';
var &begin: Integer; P: ^Integer;
begin
x:=a+b; x+=1; x-=2; x*=3; x/=4; y := a<>b; z := a><b; w := a**2;
p := @x; p^ := 1; { brace } (* paren star *) // line
{$IFDEF X} (*$NOTE paren directive*) {$ENDIF}
end.

/*
 * Scores a normalised message against a fixed table of multilingual phrase rules. A phrase found
 * whole counts fully; otherwise the share of its words of three or more characters that appear as
 * whole words counts at 0.8. The best phrase of the chosen language sets the rule's score, which
 * is multiplied by the rule's weight and clamped. The table is built once on the first call and
 * then handed out by reference.
 */
#include "core/faq/faq_rules.h"

#include "core/faq/nlu_utils.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Whole words: the boundary is anything but a to z and 0 to 9, so accented letters the fold
// keeps, Cyrillic and Devanagari all count as boundaries.
bool containsAsWords(const QString &message, const QString &normalisedPhrase)
{
    // The phrase is escaped so characters such as "?" or "." match literally, and the pattern is
    // compiled anew on every call; e.g. "tv support" matches "smart tv support?" but not
    // "tvsupport".
    const QRegularExpression pattern(QStringLiteral("(^|[^a-z0-9])") + QRegularExpression::escape(normalisedPhrase)
                                     + QStringLiteral("([^a-z0-9]|$)"));
    return pattern.match(message).hasMatch();
}

} // namespace

double FAQRule::score(const QString &normalisedMessage, int languageIndex) const
{
    // The router's indices are always 0 to 6 and every rule in the table holds seven lists, so
    // this guard does not fire for its calls.
    if (languageIndex < 0 || languageIndex >= phrases.size())
        return 0.0;
    double best = 0.0;
    for (const QString &phrase : phrases[languageIndex]) {
        const QString normalised = NLUUtils::normalize(phrase);
        if (!normalised.isEmpty() && containsAsWords(normalisedMessage, normalised)) {
            // A whole-phrase hit is the highest possible raw score, so the loop stops there.
            best = 1.0;
            break;
        }
        // The words come from the raw phrase split at single blanks, and the length test below
        // uses the raw word, before normalisation.
        const QStringList words = phrase.split(QLatin1Char(' '));
        int found = 0;
        for (const QString &word : words) {
            const QString w = NLUUtils::normalize(word);
            if (word.size() >= 3 && !w.isEmpty() && containsAsWords(normalisedMessage, w))
                ++found;
        }
        // Short words still count in words.size() and so lower the share: "how to connect" against
        // "connect now" finds only "connect" ("to" is skipped, "how" absent), giving 1/3 × 0.8 ≈
        // 0.27, and times the weight 0.85 about 0.23.
        best = std::max(best, double(found) / double(words.size()) * 0.8);
    }
    // Example: all three words of a phrase found, but out of order, give 0.8, which weight 0.9
    // makes 0.72; with the weights in this table (0.8 to 0.95) no rule reaches 1.
    return std::clamp(best * weight, 0.0, 1.0);
}

namespace FAQRules {

// Phrase lists: en, pt, es, hi (romanised, mixed with English), vi, tr, ru.
const QList<FAQRule> &rules()
{
    // Each entry is a key, seven phrase lists and a weight. A list's position alone decides its
    // language, so inserting or dropping a list shifts every later language. Phrases are kept raw
    // and normalised at each score call, so an accented spelling here such as "conexão" also
    // matches a message typed as "conexao".
    static const QList<FAQRule> all = {
        {QStringLiteral("what_is_zelvo"),
         {{"what is zelvo", "what zelvo", "about zelvo", "zelvomesh"},
          {"o que é zelvo", "que é zelvo", "sobre zelvo", "zelvomesh"},
          {"qué es zelvo", "que es zelvo", "sobre zelvo", "zelvomesh"},
          {"zelvo kya hai", "what is zelvo", "zelvomesh"},
          {"zelvo là gì", "về zelvo", "zelvomesh"},
          {"zelvo nedir", "zelvo hakkında", "zelvomesh"},
          {"что такое zelvo", "о zelvo", "zelvomesh"}},
         0.9},
        {QStringLiteral("is_zelvo_safe"),
         {{"is zelvo safe", "zelvo safe", "secure", "security"},
          {"zelvo é seguro", "é seguro", "segurança", "seguro"},
          {"zelvo es seguro", "es seguro", "seguridad", "seguro"},
          {"zelvo safe hai", "kya yeh safe hai", "suraksha", "security"},
          {"zelvo có an toàn không", "có an toàn không", "an toàn", "bảo mật"},
          {"zelvo güvenli mi", "güvenli mi", "güvenlik", "güvenli"},
          {"zelvo безопасен", "это безопасно", "безопасность", "надёжно"}},
         0.95},
        {QStringLiteral("why_better"),
         {{"why zelvo", "zelvo different", "better than", "advantage"},
          {"por que zelvo", "zelvo diferente", "melhor que", "vantagem"},
          {"por qué zelvo", "zelvo diferente", "mejor que", "ventaja"},
          {"zelvo kyun", "zelvo alag kaise", "better than", "fayda"},
          {"tại sao chọn zelvo", "zelvo khác gì", "tốt hơn", "ưu điểm"},
          {"neden zelvo", "zelvo farkı", "daha iyi", "avantajı"},
          {"почему zelvo", "чем zelvo лучше", "лучше чем", "преимущество"}},
         0.85},
        {QStringLiteral("how_connect"),
         {{"how to connect", "how connect", "connect to", "connection"},
          {"como conectar", "como me conecto", "conectar ao", "conexão"},
          {"cómo conectar", "cómo me conecto", "conectarse a", "conexión"},
          {"connect kaise kare", "kaise connect karein", "connection"},
          {"cách kết nối", "kết nối thế nào", "kết nối"},
          {"nasıl bağlanırım", "nasıl bağlanılır", "bağlantı"},
          {"как подключиться", "подключиться к", "подключение"}},
         0.85},
        {QStringLiteral("add_devices"),
         {{"add device", "add phone", "add laptop", "new device"},
          {"adicionar dispositivo", "adicionar celular", "adicionar notebook", "novo dispositivo"},
          {"agregar dispositivo", "añadir dispositivo", "agregar teléfono", "nuevo dispositivo"},
          {"device add karna", "naya device", "phone add kaise kare", "add device"},
          {"thêm thiết bị", "thêm điện thoại", "thêm laptop", "thiết bị mới"},
          {"cihaz ekle", "telefon ekle", "yeni cihaz"},
          {"добавить устройство", "добавить телефон", "новое устройство"}},
         0.9},
        {QStringLiteral("share_family"),
         {{"share family", "family share", "share with", "multiple users"},
          {"compartilhar com a família", "compartilhar com", "vários usuários"},
          {"compartir con la familia", "compartir con", "varios usuarios"},
          {"family ke saath share", "share karna", "multiple users"},
          {"chia sẻ với gia đình", "chia sẻ với", "nhiều người dùng"},
          {"aileyle paylaş", "paylaşmak", "birden fazla kullanıcı"},
          {"поделиться с семьёй", "поделиться с", "несколько пользователей"}},
         0.85},
        {QStringLiteral("session_end"),
         {{"session end", "when ends", "after session", "session over"},
          {"fim da sessão", "quando termina", "depois da sessão", "sessão acabou"},
          {"fin de la sesión", "cuándo termina", "después de la sesión", "sesión terminada"},
          {"session khatam", "kab khatam hoga", "session ke baad"},
          {"kết thúc phiên", "khi nào kết thúc", "sau phiên"},
          {"oturum bitince", "ne zaman biter", "oturum sonrası"},
          {"конец сеанса", "когда закончится", "после сеанса"}},
         0.8},
        {QStringLiteral("smart_tv"),
         {{"smart tv", "android tv", "television", "tv support"},
          {"smart tv", "android tv", "televisão", "suporte tv"},
          {"smart tv", "android tv", "televisión", "soporte tv"},
          {"smart tv", "android tv", "tv support"},
          {"smart tv", "android tv", "tivi", "hỗ trợ tv"},
          {"smart tv", "android tv", "televizyon", "tv desteği"},
          {"smart tv", "android tv", "телевизор", "поддержка tv"}},
         0.95},
        {QStringLiteral("public_wifi"),
         {{"public wifi", "public wi-fi", "cafe wifi", "hotel wifi"},
          {"wifi público", "wi-fi público", "wifi do café", "wifi do hotel"},
          {"wifi público", "wi-fi público", "wifi de la cafetería", "wifi del hotel"},
          {"public wifi", "free wifi", "cafe ka wifi", "hotel wifi"},
          {"wifi công cộng", "wifi quán cà phê", "wifi khách sạn"},
          {"halka açık wifi", "kafe wifi", "otel wifi"},
          {"общественный wifi", "публичный wi-fi", "wifi в кафе", "wifi в отеле"}},
         0.9},
        {QStringLiteral("non_technical"),
         {{"non technical", "not technical", "easy to use", "simple"},
          {"não sou técnico", "não entendo de tecnologia", "fácil de usar", "simples"},
          {"no soy técnico", "no sé de tecnología", "fácil de usar", "sencillo"},
          {"technical nahi hoon", "aasan hai kya", "easy to use"},
          {"không rành công nghệ", "dễ sử dụng", "đơn giản"},
          {"teknik bilgim yok", "kullanımı kolay", "basit"},
          {"не разбираюсь в технике", "легко пользоваться", "просто"}},
         0.8},
    };
    // A reference to the function's static table, valid for the rest of the process.
    return all;
}

} // namespace FAQRules

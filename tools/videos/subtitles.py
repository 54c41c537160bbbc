"""The help videos' subtitles in the seven languages, written as SRT files (one cue: its number,
its time line, one text line, a blank line)."""

import os

LANGUAGES = ["en", "pt", "es", "hi", "vi", "tr", "ru"]

# video -> [(start, end, {language: text})]
SUBTITLES = {
    "you-are-connected": [
        ("00:00:00,200", "00:00:01,800", {
            "en": "You're connected.",
            "pt": "Você está conectado.",
            "es": "Ya estás conectado.",
            "hi": "आप कनेक्ट हो गए हैं।",
            "vi": "Bạn đã được kết nối.",
            "tr": "Bağlantı kuruldu.",
            "ru": "Вы подключены.",
        }),
        ("00:00:01,900", "00:00:03,900", {
            "en": "Your traffic now goes through your own private server.",
            "pt": "Seu tráfego agora passa pelo seu próprio servidor privado.",
            "es": "Tu tráfico ahora pasa por tu propio servidor privado.",
            "hi": "अब आपका ट्रैफ़िक आपके अपने प्राइवेट सर्वर से होकर जाता है।",
            "vi": "Giờ đây lưu lượng của bạn đi qua máy chủ riêng của chính bạn.",
            "tr": "Trafiğiniz artık kendi özel sunucunuzdan geçiyor.",
            "ru": "Теперь ваш трафик идёт через ваш собственный частный сервер.",
        }),
    ],
    "zelvo_different": [
        ("00:00:00,300", "00:00:01,900", {
            "en": "All your devices in one private network.",
            "pt": "Todos os seus dispositivos em uma rede privada.",
            "es": "Todos tus dispositivos en una red privada.",
            "hi": "आपके सभी डिवाइस एक निजी नेटवर्क में।",
            "vi": "Mọi thiết bị của bạn trong một mạng riêng.",
            "tr": "Tüm cihazlarınız tek bir özel ağda.",
            "ru": "Все ваши устройства в одной частной сети.",
        }),
        ("00:00:02,000", "00:00:03,900", {
            "en": "They talk to each other directly, encrypted end to end.",
            "pt": "Eles se comunicam diretamente, com criptografia de ponta a ponta.",
            "es": "Se comunican directamente, con cifrado de extremo a extremo.",
            "hi": "वे आपस में सीधे बात करते हैं, एंड-टू-एंड एन्क्रिप्शन के साथ।",
            "vi": "Chúng trò chuyện trực tiếp với nhau, được mã hóa đầu cuối.",
            "tr": "Birbirleriyle doğrudan, uçtan uca şifreli konuşurlar.",
            "ru": "Они общаются напрямую, со сквозным шифрованием.",
        }),
        ("00:00:04,000", "00:00:05,900", {
            "en": "No one in between can read what you send.",
            "pt": "Ninguém no meio do caminho consegue ler o que você envia.",
            "es": "Nadie en medio puede leer lo que envías.",
            "hi": "बीच में कोई भी आपका भेजा हुआ नहीं पढ़ सकता।",
            "vi": "Không ai ở giữa có thể đọc được những gì bạn gửi.",
            "tr": "Aradaki hiç kimse gönderdiklerinizi okuyamaz.",
            "ru": "Никто посередине не сможет прочитать то, что вы отправляете.",
        }),
    ],
    "zelvo_different-2": [
        ("00:00:00,300", "00:00:02,300", {
            "en": "Your devices find each other wherever they are.",
            "pt": "Seus dispositivos se encontram onde quer que estejam.",
            "es": "Tus dispositivos se encuentran estén donde estén.",
            "hi": "आपके डिवाइस कहीं भी हों, एक-दूसरे को ढूँढ लेते हैं।",
            "vi": "Các thiết bị của bạn tìm thấy nhau dù ở bất cứ đâu.",
            "tr": "Cihazlarınız nerede olurlarsa olsunlar birbirini bulur.",
            "ru": "Ваши устройства находят друг друга, где бы они ни были.",
        }),
        ("00:00:02,400", "00:00:04,800", {
            "en": "No shared servers, no stored logs.",
            "pt": "Sem servidores compartilhados, sem registros guardados.",
            "es": "Sin servidores compartidos, sin registros guardados.",
            "hi": "न कोई साझा सर्वर, न कोई सहेजे गए लॉग।",
            "vi": "Không máy chủ dùng chung, không lưu nhật ký.",
            "tr": "Paylaşılan sunucu yok, saklanan kayıt yok.",
            "ru": "Никаких общих серверов и сохранённых журналов.",
        }),
    ],
    "zelvo-diff-final": [
        ("00:00:00,300", "00:00:01,900", {
            "en": "Your private VPN server belongs to you alone.",
            "pt": "Seu servidor VPN privado é só seu.",
            "es": "Tu servidor VPN privado es solo tuyo.",
            "hi": "आपका प्राइवेट VPN सर्वर सिर्फ़ आपका है।",
            "vi": "Máy chủ VPN riêng chỉ thuộc về bạn.",
            "tr": "Özel VPN sunucunuz yalnızca size ait.",
            "ru": "Ваш частный VPN-сервер принадлежит только вам.",
        }),
        ("00:00:02,000", "00:00:03,900", {
            "en": "It starts when you ask, in the region you choose.",
            "pt": "Ele é iniciado quando você pede, na região que você escolher.",
            "es": "Se inicia cuando lo pides, en la región que elijas.",
            "hi": "यह आपके कहने पर, आपके चुने हुए क्षेत्र में शुरू होता है।",
            "vi": "Nó khởi động khi bạn yêu cầu, ở khu vực bạn chọn.",
            "tr": "İstediğinizde, seçtiğiniz bölgede başlar.",
            "ru": "Он запускается по вашему запросу, в выбранном вами регионе.",
        }),
        ("00:00:04,000", "00:00:05,900", {
            "en": "Destroy it at any time and nothing remains.",
            "pt": "Apague-o quando quiser e nada fica para trás.",
            "es": "Elimínalo cuando quieras y no quedará nada.",
            "hi": "जब चाहें इसे मिटा दें, कुछ भी बाकी नहीं रहता।",
            "vi": "Xóa nó bất cứ lúc nào và không còn lại gì.",
            "tr": "İstediğiniz zaman silin, geriye hiçbir şey kalmaz.",
            "ru": "Удалите его в любой момент — и ничего не останется.",
        }),
    ],
}


def write_subtitles(folder):
    for language in LANGUAGES:
        os.makedirs(os.path.join(folder, language), exist_ok=True)
        for video, cues in SUBTITLES.items():
            lines = []
            for number, (start, end, texts) in enumerate(cues, start=1):
                lines += [str(number), f"{start} --> {end}", texts[language], ""]
            path = os.path.join(folder, language, video + ".srt")
            with open(path, "w", encoding="utf-8", newline="\n") as srt:
                srt.write("\n".join(lines))
